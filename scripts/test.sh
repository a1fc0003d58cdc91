#!/usr/bin/env bash
# Builds and runs every test:
#   1. the formatting check (clang-format over every C++ file of the project's own folders),
#   2. the native build under AddressSanitizer and UndefinedBehaviorSanitizer at -O2, with all
#      tests (the one native build of the tests, so optimised code is what they check), run twice:
#      as they are, then with a full cycle collection after every outermost script call
#      (KORVANEL_COLLECT_EVERY_RETURN=1), which a plain pointer kept across a script call meets,
#   3. the release build of the programs and benchmarks (warnings as errors; no tests),
#   4. the armhf cross build at -O2, with its tests under qemu-arm (skipped with KORVANEL_NO_ARMHF=1).
# Build folders: build-asan/, build-rel/, build-armhf/. All three compile through ccache, whose
# cache lies in the set-up cache directory (KORVANEL_SETUP_CACHE, default ~/.cache/korvanel-setup),
# so a second run recompiles only what changed. Each stage prints its time.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${KORVANEL_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# The folders holding the project's C++ sources (not deps/ or build folders).
source_dirs=(files script gfx runtime audio natives display animation game player convert writers demo tests fuzz bench)

launcher=()
if command -v ccache >/dev/null 2>&1; then
  setup_cache=${KORVANEL_SETUP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvanel-setup}
  export CCACHE_DIR="$setup_cache/ccache"
  # Paths below the checkout are hashed relative to it, and the working directory is left out of
  # the hash, so another clone of the same sources (CI's) finds the same entries.
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
  mkdir -p "$CCACHE_DIR"
  ccache --zero-stats >/dev/null
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  echo "test.sh: ccache not found (scripts/setup.sh installs it): building without a cache" >&2
fi

timed() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  local status=0
  "$@" || status=$?
  echo "== $name: $((SECONDS - start)) s"
  return "$status"
}

format_files() {
  local dirs=() d
  for d in "${source_dirs[@]}"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  [ "${#dirs[@]}" -gt 0 ] || return 0
  # Tracked files in a git checkout of this tree; elsewhere (an exported tree, or a checkout that
  # git refuses to read, such as one owned by another user) every file in those folders.
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$here" ]; then
    git ls-files -- "${dirs[@]/%//*.cpp}" "${dirs[@]/%//*.h}"
  else
    find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort
  fi
}

check_format() {
  local files=()
  mapfile -t files < <(format_files)
  echo "${#files[@]} files"
  [ "${#files[@]}" -eq 0 ] || clang-format --dry-run --Werror "${files[@]}"
}

configure_and_build() {
  local dir=$1
  shift
  # (explicit &&: errexit does not apply inside a function called from timed's status check)
  cmake -S . -B "$dir" -G Ninja -DKORVANEL_WERROR=ON "${launcher[@]}" "$@" >/dev/null &&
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

total_start=$SECONDS
timed "format check" check_format
timed "sanitizer build" configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" -DCMAKE_C_FLAGS_DEBUG="-O2 -g1" -DKORVANEL_SANITIZE=ON -DKORVANEL_TESTS=ON
status=0
timed "sanitizer tests" run_ctest build-asan || status=1
KORVANEL_COLLECT_EVERY_RETURN=1 timed "sanitizer tests, collecting at every return" run_ctest build-asan || status=1
timed "release build" configure_and_build build-rel -DCMAKE_BUILD_TYPE=Release -DKORVANEL_BENCH=ON -DKORVANEL_TESTS=OFF
if [ "${KORVANEL_NO_ARMHF:-0}" != 1 ]; then
  # Optimised like the device build, without debug information: nothing reads it under
  # emulation, and it costs a third of the compile time.
  timed "armhf build" configure_and_build build-armhf -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/armhf-toolchain.cmake" -DKORVANEL_TESTS=ON
  for program in build-armhf/convert/korvanel-convert build-armhf/host/korvanel; do
    [ -f "$program" ] || continue
    file "$program"
    # hard-float: arguments passed in VFP registers
    arm-linux-gnueabihf-readelf -A "$program" | grep -E 'Tag_ABI_VFP_args' || true
  done
  # Tests labelled "heavy" (korvanel_test's LABELS) are too slow under emulation and run natively only.
  timed "armhf tests (qemu-arm)" run_ctest build-armhf -LE heavy || status=1
fi
if [ "${#launcher[@]}" -gt 0 ]; then
  ccache --show-stats | grep -E '^(Cacheable calls|  Hits|  Misses|  Cache size)' || true
fi
echo "== total: $((SECONDS - total_start)) s"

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
