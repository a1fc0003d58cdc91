#!/usr/bin/env bash
# Builds the release programs and converts the sample data directory (made at build time from
# sources in the repository) into a texture cache, printing the converter's progress lines.
#   scripts/run.sh                       the sample data, into build/sample-cache
#   scripts/run.sh DATA_DIR CACHE_DIR    another data directory (relative paths are taken from the
#                                        directory you run this in)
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
  cmake --build build --target korvanel-convert sample_data
  set -- build/sample-data build/sample-cache
else
  cmake --build build --target korvanel-convert
fi
exec build/convert/korvanel-convert "$@"
