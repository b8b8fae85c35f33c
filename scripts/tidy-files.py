#!/usr/bin/env python3
"""Runs clang-tidy over the sources of a built tree's compile database that
match a pattern, one process per source, as many at once as there are cores.

A source that clang-tidy passed before is not checked again while nothing it
was checked with has changed: its compile command, the contents of every file
it includes (the build's own record of them, `ninja -t deps`), the
configuration and clang-tidy's version. The passes are kept as empty files
under the cache folder (TIDY_CACHE, default ~/.cache/breloondex/tidy), so that
another clone of the tree finds them too. Findings are never kept: a source
with one is checked again on every run.

  tidy-files.py BUILD_DIR PATTERN

Prints clang-tidy's output for each source with findings or errors; exits 1
when there was one.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

TIDY = "clang-tidy-14"
KEEP_DAYS = 30


def main():
    build, pattern = sys.argv[1], re.compile(sys.argv[2])
    root = os.getcwd()
    cache = os.environ.get("TIDY_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "breloondex", "tidy")
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if pattern.search(e["file"])]

    deps = ninja_deps(build)
    common = hashlib.sha256()
    common.update(subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout)
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        common.update(f.read())

    file_hashes = {}

    def file_hash(path):
        if path not in file_hashes:
            try:
                with open(path, "rb") as f:
                    file_hashes[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                file_hashes[path] = "missing"
        return file_hashes[path]

    # Paths inside the tree are hashed relative to it, as the compiler cache
    # does; so is the tree's own path (the option that maps it to ".").
    inside = re.compile(re.escape(root) + r"(?=[/=\s]|$)")

    def relative(text):
        return inside.sub(".", text)

    jobs = []
    for entry in entries:
        args = shlex.split(entry["command"])
        obj = args[args.index("-o") + 1] if "-o" in args else None
        included = deps.get(obj)
        key = None
        if included is not None:
            h = common.copy()
            h.update(relative(entry["command"]).encode())
            for path in [entry["file"]] + included:
                full = os.path.normpath(os.path.join(entry["directory"], path))
                h.update(relative(full).encode() + b"\0" + file_hash(full).encode() + b"\n")
            key = h.hexdigest()
        jobs.append((entry["file"], key))

    def check(job):
        source, key = job
        stamp = os.path.join(cache, key) if key else None
        if stamp and os.path.exists(stamp):
            os.utime(stamp)
            return source, True, None
        # The database holds GCC's flags: clang-tidy lets the warning options it does not know pass.
        run = subprocess.run([TIDY, "-p", build, "-quiet", "--extra-arg=-Wno-unknown-warning-option", source],
                             capture_output=True, text=True)
        output = run.stdout + run.stderr
        clean = run.returncode == 0 and not re.search(r"^\S+:\d+:\d+: (warning|error): ", output, re.M)
        if clean and stamp:
            open(stamp, "w").close()
        return source, False, None if clean else output

    failed = cached = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for source, hit, output in pool.map(check, jobs):
            cached += hit
            if output is not None:
                failed += 1
                sys.stdout.write(output)
    prune(cache)
    print(f"tidy-files.py: {len(jobs)} sources, {cached} passed unchanged before, {failed} with findings",
          file=sys.stderr)
    return 1 if failed else 0


def ninja_deps(build):
    """Object file -> the files its compilation read, from the build's log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if not line:
            current = None
        elif not line.startswith(" "):
            name, _, state = line.partition(": #deps")
            current = None if "STALE" in state else deps.setdefault(name, [])
        elif current is not None:
            current.append(line.strip())
    return deps


def prune(cache):
    """Drops the passes no run has used for a while."""
    limit = time.time() - KEEP_DAYS * 86400
    for name in os.listdir(cache):
        path = os.path.join(cache, name)
        if os.path.getmtime(path) < limit:
            os.remove(path)


if __name__ == "__main__":
    sys.exit(main())
