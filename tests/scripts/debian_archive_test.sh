#!/usr/bin/env bash
# The archive address that setup.sh takes from apt's sources, for the forms sources files take.
#   debian_archive_test.sh PATH/TO/scripts/debian_archive.sh
set -euo pipefail
# shellcheck source=../../scripts/debian_archive.sh
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect EXPECTED CONTENT [NAME]: the address found in one sources file holding CONTENT.
expect() {
  local want=$1 content=$2 name=${3:-debian.sources}
  printf '%s\n' "$content" >"$work/$name"
  local got
  got=$(debian_archive_uri "$work/$name")
  if [ "$got" != "$want" ]; then
    echo "FAIL: expected '$want', got '$got' from:"
    printf '%s\n' "$content"
    failures=$((failures + 1))
  fi
  rm -f "$work/$name"
}

archive=http://deb.debian.org/debian
expect "$archive" "Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main"
expect "$archive" "Types: deb
URIs: http://deb.debian.org/debian/
Suites: bookworm"
expect https://mirror.example/pub/debian "Types: deb
URIs: https://mirror.example/pub/debian-security https://mirror.example/pub/debian/
Suites: bookworm"
expect "" "Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security"
expect "$archive" "# URIs: http://old.example/debian
Types: deb
URIs: http://deb.debian.org/debian"
expect "$archive" "deb http://deb.debian.org/debian bookworm main" sources.list
expect "$archive" "deb http://deb.debian.org/debian/ bookworm main" sources.list
expect "$archive" "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" sources.list
expect "$archive" "deb [ arch=amd64,armhf signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://deb.debian.org/debian/ bookworm main" sources.list
expect "$archive" "deb http://deb.debian.org/debian-security bookworm-security main
deb http://deb.debian.org/debian bookworm main" sources.list
expect "" "# deb http://deb.debian.org/debian bookworm main" sources.list

# Files are read in order; missing ones are skipped.
printf 'Types: deb\nURIs: http://second.example/debian\n' >"$work/b.sources"
printf 'deb http://first.example/debian bookworm main\n' >"$work/a.list"
got=$(debian_archive_uri "$work/missing.sources" "$work/a.list" "$work/b.sources")
[ "$got" = http://first.example/debian ] || { echo "FAIL: file order gave '$got'"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all cases pass"
exit "$((failures > 0))"
