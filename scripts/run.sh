#!/usr/bin/env bash
# Builds the release programs, converts a data directory into a cache and plays it.
#   scripts/run.sh                       the demo game (made at build time from demo/), converted into
#                                        build/demo-cache
#   scripts/run.sh DATA_DIR CACHE_DIR    another data directory, such as a real game's (relative
#                                        paths are taken from the directory you run this in)
# With a display (DISPLAY or WAYLAND_DISPLAY set) the player opens a window; without one it plays a
# scripted headless run with a click on the game and writes a screenshot, whose path it prints.
set -euo pipefail

usage() {
  echo "usage: $0 [DATA_DIR CACHE_DIR]" >&2
  exit 2
}
case $# in
  0 | 2) ;;
  *) usage ;;
esac
# The build runs in the repository: make the caller's paths absolute before going there.
absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}
if [ $# -eq 2 ]; then
  [ -n "$1" ] && [ -n "$2" ] || usage
  set -- "$(absolute "$1")" "$(absolute "$2")"
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -eq 0 ]; then
  cmake --build build --target korvanel korvanel-convert demo_data
  set -- "$here/build/demo-data" "$here/build/demo-cache"
else
  cmake --build build --target korvanel korvanel-convert
fi
data=$1
cache=$2
build/convert/korvanel-convert "$data" "$cache"

save=$here/build/save
mkdir -p "$save"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/host/korvanel --data "$data" --cache "$cache" --save "$save"
fi
# No display: a headless run on SDL's offscreen driver (Mesa's software renderer).
shot=$here/build/korvanel-shot.bmp
SDL_VIDEO_DRIVER=offscreen build/host/korvanel --data "$data" --cache "$cache" --save "$save" \
  --size 200x100 --frames 120 --click 60:70:50 --shot "$shot"
echo "no display: played 120 frames headless; screenshot of the last frame: $shot"
