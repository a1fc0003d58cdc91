#!/usr/bin/env bash
# Builds the release programs, converts a data directory into a cache and plays it.
#   scripts/run.sh                       the demo game (made at build time from demo/), converted into
#                                        build/demo-cache
#   scripts/run.sh DATA_DIR CACHE_DIR    another data directory, such as a real game's (relative
#                                        paths are taken from the directory you run this in)
# With a display (DISPLAY or WAYLAND_DISPLAY set) the player opens a window; without one it plays a
# scripted headless run with clicks and a tap and writes screenshots, whose paths it prints.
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
demo_input=()
if [ $# -eq 0 ]; then
  # The demo names its buttons as sensors for taps.
  demo_input=(--tap 150:violet)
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
# No display: a scripted headless run on SDL's offscreen driver (Mesa's software renderer), with
# clicks on the buttons and the sky and a tap, and four screenshots.
shots=$here/build/demo-shots
mkdir -p "$shots"
SDL_VIDEO_DRIVER=offscreen build/host/korvanel --data "$data" --cache "$cache" --save "$save" \
  --size 640x480 --frames 360 --click 60:110:428 --click 90:320:200 --move 100:500:150 "${demo_input[@]}" \
  --click 200:320:428 --shot-at 1:"$shots/1-start.bmp" --shot-at 62:"$shots/2-pressed.bmp" \
  --shot-at 100:"$shots/3-spark.bmp" --shot "$shots/4-last.bmp"
echo "no display: played 360 frames headless; screenshots of frames 1, 62, 100 and 360 in $shots:"
ls "$shots"
