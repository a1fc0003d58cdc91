#!/usr/bin/env bash
# Plays the soak game (bench/soak_game: BOXES boxes of mixed objects built in its first frame, then
# garbage rings every frame) headless in the player with --stats, and prints the worst `update`
# time of every 300-frame window, and the worst processor time of a frame (the player's thread
# only; on a busy machine a steadier figure than `update`, which is wall time); the first window
# holds the frame that builds the boxes.
#   bench/soak_game.sh [BUILD_DIR [BOXES [FRAMES]]]
#     BUILD_DIR  a build folder configured with KORVANEL_BENCH=ON (default build-rel); a cross build
#                runs its programs under the emulator its toolchain file names (qemu-arm)
#     BOXES      0, 25000 or 75000 (default 75000): the soak game's movies
#     FRAMES     frames to play (default 3000)
set -euo pipefail

usage() {
  echo "usage: $0 [BUILD_DIR [BOXES [FRAMES]]]" >&2
  exit 2
}
[ $# -le 3 ] || usage
build=${1:-build-rel}
case $build in
  /*) ;;
  *) build=$PWD/$build ;;
esac
boxes=${2:-75000}
frames=${3:-3000}
case $boxes in
  0 | 25000 | 75000) ;;
  *) usage ;;
esac
case $frames in
  '' | *[!0-9]*) usage ;;
esac
[ -f "$build/CMakeCache.txt" ] || {
  echo "$0: $build is not a configured build folder" >&2
  exit 1
}

cmake --build "$build" --target soak_games
# A cross build's programs run under the emulator its toolchain file sets.
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
emulator=()
if [ -n "$toolchain" ]; then
  read -r -a emulator < <(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "$toolchain")
fi

# A data folder holding only the game's movie, converted into a cache as scripts/run.sh does.
work=$build/soak-game/$boxes
rm -rf "$work"
mkdir -p "$work/data" "$work/save"
cp "$build/bench/soak_game_$boxes.swf" "$work/data/Main.swf"
"${emulator[@]}" "$build/convert/korvanel-convert" "$work/data" "$work/cache" >/dev/null

SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy "${emulator[@]}" "$build/host/korvanel" \
  --data "$work/data" --cache "$work/cache" --save "$work/save" --size 320x240 --frames "$frames" --stats \
  >"$work/stats.txt"

# Every 300 frames: "stats: ... update MEAN/WORST ..." then "process: cpu MEAN/WORST ms ...".
awk -v boxes="$boxes" '
  /^stats:/ {
    for (i = 1; i < NF; ++i) if ($i == "update") split($(i + 1), update, "/");
  }
  /^process:/ {
    split($3, cpu, "/");
    ++window;
    printf "window %2d (frames %5d-%5d): update worst %7.1f ms, mean %6.2f ms; frame cpu worst %7.1f ms%s\n",
      window, (window - 1) * 300 + 1, window * 300, update[2], update[1], cpu[2],
      window == 1 ? "  (the build frame)" : "";
    if (window > 1) {
      if (n == 0 || update[2] > worst) worst = update[2];
      if (n == 0 || update[2] < best) best = update[2];
      if (n == 0 || cpu[2] > worst_cpu) worst_cpu = cpu[2];
      if (n == 0 || cpu[2] < best_cpu) best_cpu = cpu[2];
      ++n;
    }
  }
  END {
    if (n == 0) { print "no window after the build frame: play more frames"; exit 1 }
    printf "%d boxes, %d windows after the build frame: worst update per window %.1f-%.1f ms, worst frame cpu %.1f-%.1f ms\n",
      boxes, n, best, worst, best_cpu, worst_cpu;
  }' "$work/stats.txt"
