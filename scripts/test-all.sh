#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a plain build, the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the suite
# under ThreadSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

run_suite() {  # build dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee -a "$summary"
}

echo "== plain build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DONDEX_SANITIZE=ON -DONDEX_BENCH=OFF
echo "== ThreadSanitizer"
run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DONDEX_TSAN=ON -DONDEX_BENCH=OFF

if [ -n "$(find fuzz -mindepth 2 -name CMakeLists.txt)" ]; then
  echo "== fuzz targets (clang, libFuzzer), ${FUZZ_SECONDS:-20} s each"
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DONDEX_FUZZ=ON -DONDEX_TESTS=OFF -DONDEX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C build-fuzz -j "$jobs"
  for target in $(find build-fuzz/fuzz -type f -executable -name '*_fuzz'); do
    echo "-- $target"
    "$target" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=1 2>&1 | tail -3
  done
fi

# One closing line over the three runs of the suite.
read -r passed failed skipped < <(awk '
  /tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
  /^[ \t]+[0-9]+ - .*\(Skipped\)$/ { skipped++ }
  END { print total - failed - skipped, failed, skipped + 0 }' "$summary")
echo "total: $passed passed, $failed failed, $skipped skipped"
