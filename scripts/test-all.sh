#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a plain build, the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the suite
# under ThreadSanitizer, a short run of every fuzz target, and the driver
# cross-built for Windows with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

failures=0
# Builds and runs one suite; a failure is counted and the next suite still runs.
run_suite() {  # build dir, extra cmake args...
  local dir=$1; shift
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || ! ninja -C "$dir" -j "$jobs"; then
    echo "build in $dir failed" | tee -a "$summary"
    echo "build failed" >>"$summary"
    failures=$((failures + 1))
    return 0
  fi
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee -a "$summary" || failures=$((failures + 1))
}

echo "== plain build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DONDEX_SANITIZE=ON -DONDEX_BENCH=OFF
echo "== ThreadSanitizer"
run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DONDEX_TSAN=ON -DONDEX_BENCH=OFF

if [ -n "$(find fuzz -mindepth 2 -name CMakeLists.txt)" ]; then
  echo "== fuzz targets (clang, libFuzzer), ${FUZZ_SECONDS:-20} s each"
  if CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DONDEX_FUZZ=ON -DONDEX_TESTS=OFF -DONDEX_BENCH=OFF \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && ninja -C build-fuzz -j "$jobs"; then
    # Each target starts from the OMA files under tests/data (read only) and
    # keeps what it finds in its own corpus directory.
    seeds=$(find tests/data -type f -name '*.oma' -printf '%h\n' | sort -u)
    for target in $(find build-fuzz/fuzz -type f -executable -name '*_fuzz'); do
      echo "-- $target"
      corpus="build-fuzz/corpus/$(basename "$target")"
      mkdir -p "$corpus"
      # shellcheck disable=SC2086
      if ! "$target" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=1 \
           -artifact_prefix="build-fuzz/" "$corpus" $seeds >build-fuzz/last-fuzz.log 2>&1; then
        tail -30 build-fuzz/last-fuzz.log
        echo "fuzz target $target failed" | tee -a "$summary"
        echo "fuzz failed" >>"$summary"
        failures=$((failures + 1))
      else
        tail -3 build-fuzz/last-fuzz.log
      fi
    done
  else
    echo "fuzz build failed" | tee -a "$summary"
    echo "fuzz failed" >>"$summary"
    failures=$((failures + 1))
  fi

  # The slow decoders run about 200 inputs a second under the sanitizers:
  # a longer lane without them reaches much further into their input space.
  echo "== slow decoders' fuzz targets without sanitizers, ${FUZZ_LONG_SECONDS:-60} s each"
  slow_targets="x92_answer_fuzz weco_record_fuzz excelon_answer_fuzz"
  # shellcheck disable=SC2086
  if CXX=clang++ cmake -S . -B build-fuzz-fast -G Ninja -DONDEX_FUZZ=ON -DONDEX_FUZZ_SANITIZERS= -DONDEX_TESTS=OFF \
       -DONDEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null && ninja -C build-fuzz-fast -j "$jobs" $slow_targets; then
    for name in $slow_targets; do
      target=$(find build-fuzz-fast/fuzz -type f -executable -name "$name")
      echo "-- $target"
      corpus="build-fuzz-fast/corpus/$name"
      mkdir -p "$corpus"
      if ! "$target" -max_total_time="${FUZZ_LONG_SECONDS:-60}" -rss_limit_mb=2048 -print_final_stats=1 \
           -artifact_prefix="build-fuzz-fast/" "$corpus" >build-fuzz-fast/last-fuzz.log 2>&1; then
        tail -30 build-fuzz-fast/last-fuzz.log
        echo "fuzz target $target failed" | tee -a "$summary"
        echo "fuzz failed" >>"$summary"
        failures=$((failures + 1))
      else
        tail -3 build-fuzz-fast/last-fuzz.log
      fi
    done
  else
    echo "fuzz build failed" | tee -a "$summary"
    echo "fuzz failed" >>"$summary"
    failures=$((failures + 1))
  fi
fi

echo "== Windows build, tests under Wine"
windows_log=$(mktemp)
BUILD_DIR=build bash scripts/test-windows.sh 2>&1 | tee "$windows_log" || failures=$((failures + 1))
read -r win_passed win_failed < <(awk '/^windows: [0-9]+ passed, [0-9]+ failed$/ { p = $2; f = $4 }
  END { print p + 0, (p == "" ? 1 : f + 0) }' "$windows_log")
rm -f "$windows_log"

# One closing line over the three runs of the suite and the Windows tests. A suite that could not
# be built, or a fuzz target that failed, counts as one failure of its own.
read -r passed failed skipped < <(awk '
  /tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
  /^[ \t]+[0-9]+ - .*\(Skipped\)$/ { skipped++ }
  /^(build|fuzz) failed$/ { broken++ }
  END { print total - failed - skipped, failed + broken, skipped + 0 }' "$summary")
passed=$((passed + win_passed))
failed=$((failed + win_failed))
echo "total: $passed passed, $failed failed, $skipped skipped"
if [ "$failures" -ne 0 ] || [ "$failed" -ne 0 ]; then
  exit 1
fi
