#!/usr/bin/env bash
# Installs what is needed, builds and runs every test, each tree built once:
#   plain    GCC with the Debian packages' flags, every test; first checks
#            that every source is formatted
#   tidy     clang-tidy over the sources, with the plain tree's compile
#            database, in the background at the lowest priority until the end
#   package  the Debian packages built by dpkg-buildpackage in a copy of the
#            tree (from the plain tree's compiler cache), lintian, installed
#            and run (scripts/test-package.sh)
#   asan     clang with AddressSanitizer + UndefinedBehaviorSanitizer: the whole
#            suite, and the libFuzzer targets built in the same tree
#   fuzz     a short run of every fuzz target of the asan tree, and beside it a
#            longer one of the slow decoders built without sanitizers
#   tsan     GCC with ThreadSanitizer: the whole suite
#   windows  the driver cross-built for 64-bit and 32-bit Windows, its tests,
#            the COM control and the installer under Wine
#   options  the packagers' build (driver only, from the plain tree's compiler
#            cache): it must find none of the client's libraries, and its ondex
#            traces the simulated tracers
#
#   scripts/test-all.sh                  every suite
#   scripts/test-all.sh --suite NAME     one suite (repeatable), or a ctest
#                                        label of the plain build (driver,
#                                        client, e2e, ...)
#
# The builds are the configure presets of CMakePresets.json, with warnings as
# errors. Each suite's time is printed at the end. With ccache installed (the
# deps script installs it) a second run rebuilds only what changed, in any
# clone of the tree. FUZZ_SECONDS (default 20) and FUZZ_LONG_SECONDS (default
# 60) set the time of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

all_suites=(plain tidy package asan fuzz tsan windows options)
suites=()
while [ $# -gt 0 ]; do
  case "$1" in
    --suite) suites+=("${2:?--suite needs a name}"); shift 2 ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "test-all.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#suites[@]} -gt 0 ] || suites=("${all_suites[@]}")

bash scripts/install-deps.sh
jobs=$(nproc)
# The tests mostly wait on simulated tracers, time-outs and sockets: the plain
# tree's use a fifth of two cores. Eight at a time per core keeps the cores
# busy (on two cores, 16 at a time took the plain tests from 83 to 36 s, the
# asan tests from 96 to 49 s, beside two busy processes of a build's priority).
test_jobs=$((jobs * 8))
summary=$(mktemp)
timings=$(mktemp)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths below the tree are hashed relative to it, so that another clone (or
  # CI's fresh one) finds what this one compiled. The plain preset, like the
  # package build, maps the tree's own path to "." (-ffile-prefix-map), so its
  # objects are the same in every clone: that option is left out of the hash,
  # or each clone and the package build would compile everything again. So is
  # the locale, which debhelper sets for its builds (it only changes the
  # language of warnings, and a build with warnings fails).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_IGNOREOPTIONS='-ffile-prefix-map=*' CCACHE_SLOPPINESS=locale
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
  # This run's hits and misses, apart from the cache's totals.
  CCACHE_STATSLOG=$(mktemp)
  export CCACHE_STATSLOG
fi

failures=0
# The checks counted by the suites' own scripts (package, windows).
script_passed=0
script_failed=0
# Counts one failure of a step that is not a ctest run (a build, a check, a fuzz target).
broken() {  # message
  echo "$1" | tee -a "$summary"
  echo "step failed" >>"$summary"
  failures=$((failures + 1))
}
# Configures and builds one preset (only the given targets, if any). Builds
# yield the cores to the tests running beside them.
build_preset() {  # preset [targets...]
  local preset=$1; shift
  # A configure rewrites the test lists that a running ctest of the tree reads.
  [ "$tests_preset" = "$preset" ] && finish_tests
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --preset "$preset" "${launcher[@]}" >/dev/null ||
     ! nice -n 10 cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"; then
    broken "build of preset $preset failed"
    return 1
  fi
}
# The tests mostly wait (on simulated tracers, time-outs and sockets), so a
# suite's tests run in the background while the next suite builds; they end
# before the next tests, fuzzers or Windows programs run, which would compete
# with them for the cores and for fixed ports.
tests_pid=""
tests_name=""
tests_preset=""
tests_log=$(mktemp)
tidy_log=$(mktemp)
trap 'rm -f "$summary" "$timings" "$tests_log" "$tidy_log"' EXIT
run_tests() {  # preset [label]
  finish_tests
  local args=(--preset "$1" -j "$test_jobs")
  [ -n "${2:-}" ] && args+=(-L "^$2\$")
  tests_name="$1${2:+ (label $2)}"
  tests_preset=$1
  ( started=$(date +%s); status=0; ctest "${args[@]}" >"$tests_log" 2>&1 || status=$?
    echo "tests of $tests_name took $(($(date +%s) - started)) s" >>"$tests_log"; exit "$status" ) &
  tests_pid=$!
}
finish_tests() {
  [ -n "$tests_pid" ] || return 0
  local status=0
  wait "$tests_pid" || status=$?
  tests_pid=""
  tests_preset=""
  echo "== tests of $tests_name"
  tee -a "$summary" <"$tests_log"
  [ "$status" -eq 0 ] || failures=$((failures + 1))
}
check() {  # description command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else broken "FAILED: $what"; fi
}

plain_built=0
suite_plain() {
  check "sources formatted (clang-format-14)" \
    bash -c 'set -o pipefail; git ls-files -z "*.cpp" "*.h" "*.c" | xargs -0 clang-format-14 --dry-run --Werror'
  build_preset plain && plain_built=1 && run_tests plain
}
suite_asan() { build_preset asan && run_tests asan; }
suite_tsan() { build_preset tsan && run_tests tsan; }

# Runs fuzz targets, as many at once as there are cores, the longest first.
# Each job is "seconds path seeds": the target starts from its own corpus
# folder beside it and the seed folders (space-separated, or none), and stops
# after its time.
run_fuzzers() {  # jobs...
  # The fuzzers' own processes are waited for by number: clang-tidy runs in
  # the background too.
  local job seconds target seeds tree name running=() ended pid left
  for job in "$@"; do
    read -r seconds target seeds <<<"$job"
    tree=${target%%/fuzz/*}
    name=$(basename "$target")
    mkdir -p "$tree/fuzz-logs" "$tree/corpus/$name"
    # shellcheck disable=SC2086
    ( if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
           -artifact_prefix="$tree/$name-" "$tree/corpus/$name" $seeds >"$tree/fuzz-logs/$name.log" 2>&1; then
        touch "$tree/fuzz-logs/$name.ok"
      fi ) &
    running+=($!)
    if [ "${#running[@]}" -ge "$jobs" ]; then
      wait -n -p ended "${running[@]}" || true
      left=()
      for pid in "${running[@]}"; do [ "$pid" = "$ended" ] || left+=("$pid"); done
      running=("${left[@]}")
    fi
  done
  [ "${#running[@]}" -eq 0 ] || wait "${running[@]}" || true
  for job in "$@"; do
    read -r seconds target seeds <<<"$job"
    tree=${target%%/fuzz/*}
    name=$(basename "$target")
    echo "-- $name ($tree, $seconds s)"
    if [ -e "$tree/fuzz-logs/$name.ok" ]; then
      tail -3 "$tree/fuzz-logs/$name.log"
      rm -f "$tree/fuzz-logs/$name.ok"
    else
      tail -30 "$tree/fuzz-logs/$name.log"
      broken "fuzz target $target failed"
    fi
  done
}

suite_fuzz() {
  echo "== fuzz targets: with ASan+UBSan ${FUZZ_SECONDS:-20} s each, the slow decoders also without sanitizers ${FUZZ_LONG_SECONDS:-60} s each"
  # The slow decoders run about 200 inputs a second under the sanitizers: a
  # longer run without them reaches much further into their input space.
  local slow_targets=(x92_answer_fuzz weco_record_fuzz excelon_answer_fuzz) name target
  build_preset fuzz-fast "${slow_targets[@]}" || return 0
  # The fuzzers take every core: the tests running beside the builds end first.
  finish_tests
  build_preset asan fuzz_targets || return 0
  # The sanitized targets start from the OMA files under tests/data (read
  # only) and keep what they find in their own corpus folders.
  local seeds jobs_list=()
  seeds=$(find tests/data -type f -name '*.oma' -printf '%h\n' | sort -u | tr '\n' ' ')
  for name in "${slow_targets[@]}"; do
    jobs_list+=("${FUZZ_LONG_SECONDS:-60} $(find build-fuzz-fast/fuzz -type f -executable -name "$name")")
  done
  while IFS= read -r target; do
    jobs_list+=("${FUZZ_SECONDS:-20} $target $seeds")
  done < <(find build-asan/fuzz -type f -executable -name '*_fuzz' | sort)
  run_fuzzers "${jobs_list[@]}"
}

# Runs one of the suites' own scripts and counts its closing line "NAME: N passed, N failed".
run_script() {  # name command...
  local name=$1 log passed failed
  shift
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || failures=$((failures + 1))
  read -r passed failed < <(awk -v name="$name:" '$1 == name && $3 == "passed," && $5 == "failed" { p = $2; f = $4 }
    END { print p + 0, (p == "" ? 1 : f + 0) }' "$log")
  script_passed=$((script_passed + passed))
  script_failed=$((script_failed + failed))
  rm -f "$log"
}

# Builds from the plain tree's cache beside the plain tests, so it yields the cores to them.
suite_package() { run_script package nice -n 10 bash scripts/test-package.sh; }

suite_windows() {
  # The cross builds first, beside the tests of the suite before; the Wine runs alone.
  BUILD_DIR=build nice -n 10 bash scripts/test-windows.sh --build-only >/dev/null 2>&1 || true
  finish_tests
  run_script windows env BUILD_DIR=build bash scripts/test-windows.sh
}

# clang-tidy needs the plain build's compile database and generated headers.
# It runs in the background at the lowest priority, on the cores the other
# suites leave idle (tests waiting on time-outs, the Wine runs), and ends
# with the run: it has a fixed amount of work and no timing of its own.
tidy_pid=""
suite_tidy() {
  [ "$plain_built" -eq 1 ] || build_preset plain || return 0
  tidy_started=$(date +%s)
  nice -n 19 bash scripts/check-tidy.sh build >"$tidy_log" 2>&1 &
  tidy_pid=$!
}
finish_tidy() {
  [ -n "$tidy_pid" ] || return 0
  local status=0
  wait "$tidy_pid" || status=$?
  tidy_pid=""
  echo "== clang-tidy, in the background for $(($(date +%s) - tidy_started)) s"
  cat "$tidy_log"
  if [ "$status" -eq 0 ]; then echo "ok: clang-tidy finds nothing"; else broken "FAILED: clang-tidy finds nothing"; fi
}

# The packagers' build: the driver alone finds none of the client's libraries.
# Its code is the plain tree's, whose suite runs every driver test; here its
# ondex and simulators trace each simulated fault end to end.
suite_options() {
  if build_preset driver-only ondex tracersim vendorsim; then
    check "driver-only build looks for no Qt, libcurl, SQLite or keychain" \
      bash -c '! grep -qE "^(Qt6_DIR|Qt6Keychain_DIR|CURL_INCLUDE_DIR|SQLite3_INCLUDE_DIR):" build-driver-only/CMakeCache.txt'
    run_tests driver-only demo
  fi
}

for suite in "${suites[@]}"; do
  echo "== suite $suite"
  started=$(date +%s)
  case "$suite" in
    plain|package|tidy|asan|fuzz|tsan|options|windows) "suite_$suite" || true ;;
    *) build_preset plain && run_tests plain "$suite" || true ;;
  esac
  echo "$suite $(($(date +%s) - started))" >>"$timings"
done
started=$(date +%s)
finish_tests
finish_tidy
echo "at-end $(($(date +%s) - started))" >>"$timings"

echo "== time per suite (a suite's tests run on during the next suite; clang-tidy beside all; at-end is the wait for the last tests and clang-tidy)"
awk '{ printf "%-10s %4d min %02d s\n", $1, $2 / 60, $2 % 60; t += $2 } END { printf "%-10s %4d min %02d s\n", "all", t / 60, t % 60 }' "$timings"
grep -h "^tests of .* took" "$summary" || true
if [ -n "${CCACHE_STATSLOG:-}" ]; then
  echo "== compiler cache, this run"
  ccache --show-log-stats | grep -E '^ *(Hits|Misses):' || true
  rm -f "$CCACHE_STATSLOG"
fi

# One closing line over the suites that ran. A build, check or fuzz target
# that failed counts as one failure of its own.
read -r passed failed skipped < <(awk '
  /tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
  /^[ \t]+[0-9]+ - .*\(Skipped\)$/ { skipped++ }
  /^step failed$/ { broken++ }
  END { print total - failed - skipped, failed + broken, skipped + 0 }' "$summary")
passed=$((passed + script_passed))
failed=$((failed + script_failed))
echo "total: $passed passed, $failed failed, $skipped skipped"
if [ "$failures" -ne 0 ] || [ "$failed" -ne 0 ]; then
  exit 1
fi
