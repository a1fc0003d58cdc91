#!/usr/bin/env bash
# Builds the release programs and converts the sample data directory (made at build time from
# sources in the repository) into a texture cache, printing the converter's progress lines.
#   scripts/run.sh [DATA_DIR [CACHE_DIR]]   convert another data directory instead
set -euo pipefail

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
