#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the project's own sources in
# driver/, client/, tools/ and sims/ with the compile database of a configured
# build, and fails on any finding. Tests, benchmarks and fuzz targets are not
# checked. Windows-only sources are not in a Linux build's database.
#
#   scripts/check-tidy.sh [BUILD_DIR]     default: build (the plain preset)
#
# The client's generated headers (moc, uic) must exist: build first. A source
# that passed before is not checked again until it or anything it includes
# changes (scripts/tidy-files.py says how).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy.sh: no $build/compile_commands.json (configure a build first: cmake --preset plain)" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
python3 scripts/tidy-files.py "$build" "^$PWD/(driver|client|tools|sims)/" >"$log" || status=$?

# Findings are "file:line:col: warning|error: text [check]"; colour codes go.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "check-tidy.sh: $(echo "$findings" | wc -l) finding(s)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -40
  echo "check-tidy.sh: clang-tidy failed (status $status)" >&2
  exit 1
fi
echo "check-tidy.sh: no findings"
