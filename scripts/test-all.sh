#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a plain build (with the
# packaging tests), the same suite under AddressSanitizer + UndefinedBehavior-
# Sanitizer, the suite under ThreadSanitizer, a short run of every fuzz target,
# the driver cross-built for Windows with its tests under Wine, and the
# packagers' build (driver only). The plain suite also checks that every
# source is formatted.
#
#   scripts/test-all.sh                  every suite
#   scripts/test-all.sh --suite NAME     one suite (repeatable): plain, asan,
#                                        tsan, fuzz, windows, options, tidy
#                                        (clang-tidy over the sources), or a
#                                        ctest label of the plain build
#                                        (driver, client, ...)
#
# The builds are the configure presets of CMakePresets.json, with warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."

all_suites=(plain tidy asan tsan fuzz windows options)
suites=()
while [ $# -gt 0 ]; do
  case "$1" in
    --suite) suites+=("${2:?--suite needs a name}"); shift 2 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "test-all.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#suites[@]} -gt 0 ] || suites=("${all_suites[@]}")

bash scripts/install-deps.sh
jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

failures=0
win_passed=0
win_failed=0
# Configures and builds one preset; a failure is counted and the next suite still runs.
build_preset() {  # preset [targets...]
  local preset=$1; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --preset "$preset" "${launcher[@]}" >/dev/null ||
     ! cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"; then
    echo "build of preset $preset failed" | tee -a "$summary"
    echo "build failed" >>"$summary"
    failures=$((failures + 1))
    return 1
  fi
}
# Runs the tests of one preset (optionally one ctest label only).
run_tests() {  # preset [label]
  local args=(--preset "$1" -j "$jobs")
  [ -n "${2:-}" ] && args+=(-L "^$2\$")
  ctest "${args[@]}" | tee -a "$summary" || failures=$((failures + 1))
}
check() {  # description command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" | tee -a "$summary"; echo "build failed" >>"$summary"; failures=$((failures + 1)); fi
}

suite_plain() {
  check "sources formatted (clang-format-14)" \
    bash -c 'set -o pipefail; git ls-files -z "*.cpp" "*.h" "*.c" | xargs -0 clang-format-14 --dry-run --Werror'
  build_preset plain && run_tests plain
}
suite_asan() { build_preset asan && run_tests asan; }
suite_tsan() { build_preset tsan && run_tests tsan; }

suite_fuzz() {
  [ -n "$(find fuzz -mindepth 2 -name CMakeLists.txt)" ] || return 0
  echo "== fuzz targets (clang, libFuzzer), ${FUZZ_SECONDS:-20} s each"
  if ! build_preset fuzz; then
    echo "fuzz failed" >>"$summary"
    return 0
  fi
  # Each target starts from the OMA files under tests/data (read only) and
  # keeps what it finds in its own corpus directory.
  local seeds target corpus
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

  # The slow decoders run about 200 inputs a second under the sanitizers:
  # a longer lane without them reaches much further into their input space.
  echo "== slow decoders' fuzz targets without sanitizers, ${FUZZ_LONG_SECONDS:-60} s each"
  local slow_targets="x92_answer_fuzz weco_record_fuzz excelon_answer_fuzz" name
  # shellcheck disable=SC2086
  if ! CXX=clang++ cmake -S . -B build-fuzz-fast -G Ninja -DONDEX_FUZZ=ON -DONDEX_FUZZ_SANITIZERS= -DONDEX_TESTS=OFF \
       -DONDEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null ||
     ! ninja -C build-fuzz-fast -j "$jobs" $slow_targets; then
    echo "fuzz build without sanitizers failed" | tee -a "$summary"
    echo "fuzz failed" >>"$summary"
    failures=$((failures + 1))
    return 0
  fi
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
}

suite_windows() {
  local windows_log
  windows_log=$(mktemp)
  BUILD_DIR=build bash scripts/test-windows.sh 2>&1 | tee "$windows_log" || failures=$((failures + 1))
  read -r win_passed win_failed < <(awk '/^windows: [0-9]+ passed, [0-9]+ failed$/ { p = $2; f = $4 }
    END { print p + 0, (p == "" ? 1 : f + 0) }' "$windows_log")
  rm -f "$windows_log"
}

# clang-tidy needs the plain build's compile database and generated headers.
suite_tidy() { build_preset plain && check "clang-tidy finds nothing" bash scripts/check-tidy.sh build; }

# The packagers' build: the driver alone finds none of the client's
# libraries and passes its tests.
suite_options() {
  if build_preset driver-only; then
    check "driver-only build looks for no Qt, libcurl, SQLite or keychain" \
      bash -c '! grep -qE "^(Qt6_DIR|Qt6Keychain_DIR|CURL_INCLUDE_DIR|SQLite3_INCLUDE_DIR):" build-driver-only/CMakeCache.txt'
    run_tests driver-only
  fi
}

for suite in "${suites[@]}"; do
  echo "== suite $suite"
  case "$suite" in
    plain|asan|tsan|fuzz|windows|options|tidy) "suite_$suite" || true ;;
    *) build_preset plain && run_tests plain "$suite" || true ;;
  esac
done

# One closing line over the suites that ran. A suite that could not be built,
# or a fuzz target that failed, counts as one failure of its own.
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
