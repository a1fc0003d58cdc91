#!/usr/bin/env bash
# Builds and runs every test:
#   1. the formatting check (clang-format over every C++ file),
#   2. the release build of everything, benchmarks included (warnings as errors),
#   3. the native build under AddressSanitizer and UndefinedBehaviorSanitizer, with all tests,
#   4. the armhf cross build, with its tests under qemu-arm (skipped with KORVANEL_NO_ARMHF=1).
# Build folders: build/ (release), build-asan/, build-armhf/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${KORVANEL_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

timed() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

check_format() {
  local files
  files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  # shellcheck disable=SC2086
  [ -z "$files" ] || clang-format --dry-run --Werror $files
}

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DKORVANEL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_ctest() {
  local dir=$1
  shift
  local log
  log=$(mktemp)
  local status=0
  (cd "$dir" && ctest -j "$jobs" --timeout 600 "$@") | tee "$log" || status=$?
  grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" >>"$summary" || true
  rm -f "$log"
  return "$status"
}

timed "format check" check_format
timed "release build" configure_and_build build -DCMAKE_BUILD_TYPE=Release -DKORVANEL_BENCH=ON -DKORVANEL_TESTS=ON
timed "sanitizer build" configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DKORVANEL_SANITIZE=ON
status=0
timed "sanitizer tests" run_ctest build-asan || status=1
if [ "${KORVANEL_NO_ARMHF:-0}" != 1 ]; then
  timed "armhf build" configure_and_build build-armhf -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/armhf-toolchain.cmake"
  for program in build-armhf/convert/korvanel-convert build-armhf/host/korvanel; do
    [ -f "$program" ] || continue
    file "$program"
    # hard-float: arguments passed in VFP registers
    arm-linux-gnueabihf-readelf -A "$program" | grep -E 'Tag_ABI_VFP_args' || true
  done
  # Tests labelled "heavy" are too slow under emulation and run natively only.
  timed "armhf tests (qemu-arm)" run_ctest build-armhf -LE heavy || status=1
fi

# One closing line over every ctest run above.
passed=0
failed=0
while read -r line; do
  f=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f))
  failed=$((failed + f))
done <"$summary"
echo "tests: $passed passed, $failed failed"
exit "$status"
