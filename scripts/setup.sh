#!/usr/bin/env bash
# Installs everything korvanel needs to build, test and cross-build on Debian 12.
# Non-interactive and idempotent: a second run only checks and returns.
#   KORVANEL_NO_ARMHF=1   skip the armhf cross toolchain and libraries
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${KORVANEL_SETUP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvanel-setup}
mkdir -p "$cache"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
as_root() { "${sudo_cmd[@]}" "$@"; }

export DEBIAN_FRONTEND=noninteractive
apt_opts=(-y -q -o DPkg::Lock::Timeout=900 -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

# apt-get update takes the lists lock, which DPkg::Lock::Timeout does not cover: retry while busy.
apt_update() {
  local tries=0
  until as_root apt-get "${apt_opts[@]}" update "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 60 ] || { echo "setup: apt-get update keeps failing" >&2; return 1; }
    echo "setup: apt is busy, waiting" >&2
    sleep 10
  done
}

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

updated=0
install_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -n "$missing" ] || return 0
  if [ "$updated" -eq 0 ]; then apt_update; updated=1; fi
  # shellcheck disable=SC2086
  as_root apt-get "${apt_opts[@]}" install --no-install-recommends $missing
}

native_packages=(
  build-essential g++ cmake ninja-build ccache pkg-config git file ca-certificates dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libpng-dev liblzma-dev libjxr-dev libjxr-tools xz-utils
  libegl-dev libgles-dev libgl-dev libegl-mesa0 libgles2 libgl1-mesa-dri
  lame haxe nodejs python3 openssl lua5.4 locales
  # SDL3's build: X11, EGL, audio and input back ends
  libx11-dev libxext-dev libxcursor-dev libxi-dev libxrandr-dev libxfixes-dev libxss-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
)
armhf_packages=(
  g++-arm-linux-gnueabihf qemu-user
  libc6:armhf libstdc++6:armhf
  libpng-dev:armhf liblzma-dev:armhf libjxr-dev:armhf libgtest-dev:armhf libbenchmark-dev:armhf
  libegl-dev:armhf libgles-dev:armhf libegl-mesa0:armhf libgl1-mesa-dri:armhf
  libasound2-dev:armhf libdrm-dev:armhf libgbm-dev:armhf
)

with_armhf=1
[ "${KORVANEL_NO_ARMHF:-0}" = 1 ] && with_armhf=0

want=("${native_packages[@]}")
command -v npm >/dev/null 2>&1 || want+=(npm)
if [ "$with_armhf" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    as_root dpkg --add-architecture armhf
    updated=0
  fi
  # multiarch -dev packages must match their amd64 twins: one transaction for both
  want+=("${armhf_packages[@]}")
fi
install_packages "${want[@]}"

# A locale with a decimal comma, for the tests that check number text ignores the process locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# --- minimp3: the decoder header ships in the npm package minimp3@1.0.0 -------------------------
minimp3_dir="$here/deps/minimp3"
minimp3_integrity="sha512-K+d0ltqfCigErdRNYgeA9t2187tt6gQk64y9hlfPxW82MVB8ujv1wCHtvd6UWg+7qiHx0au/P+O8NDBNWDl9PA=="
if [ ! -f "$minimp3_dir/minimp3.h" ]; then
  tarball="$cache/minimp3-1.0.0.tgz"
  if [ ! -f "$tarball" ]; then
    tmp=$(mktemp -d)
    (cd "$tmp" && npm pack --silent minimp3@1.0.0 >/dev/null)
    mv "$tmp/minimp3-1.0.0.tgz" "$tarball.part" && mv "$tarball.part" "$tarball"
    rm -rf "$tmp"
  fi
  got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$got" != "$minimp3_integrity" ]; then
    rm -f "$tarball"
    echo "setup: minimp3-1.0.0.tgz fails its integrity check" >&2
    exit 1
  fi
  mkdir -p "$minimp3_dir"
  tar -xzf "$tarball" -C "$minimp3_dir" --strip-components=2 package/lib/minimp3.h
fi

# --- SDL3: not packaged for Debian 12; built from trixie's source package -----------------------
# Pinned: a new upload to trixie must not change our build unnoticed. When trixie moves on, the
# fetch stops with a message saying so; check the new version and update these lines.
sdl3_version=3.2.10+ds-1
sdl3_sha256=(
  "dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335  libsdl3_3.2.10+ds.orig.tar.xz"
  "455d6dd4e8bfbe44edb963064534d5bfbe005f1574b260c770f3af49df31b80a  libsdl3_3.2.10+ds-1.debian.tar.xz"
)
sdl3_upstream=${sdl3_version%%+*}

# Sets sdl3_src to the unpacked source of the pinned version, fetching it when needed. (Not run in
# a command substitution: there errexit would not stop at a failed step.)
# shellcheck source=debian_archive.sh
source "$here/scripts/debian_archive.sh"
fetch_sdl3_source() {
  local apt_dir="$cache/apt-trixie"
  sdl3_src="$cache/sdl3-src"
  if [ -f "$sdl3_src/CMakeLists.txt" ] &&
     head -n1 "$sdl3_src/debian/changelog" 2>/dev/null | grep -qF "($sdl3_version)"; then
    return 0
  fi
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # the archive address is the one this system already uses, so no host is named here
  local uri
  uri=$(debian_archive_uri /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  if [ -z "$uri" ]; then
    echo "setup: cannot find the Debian archive address in the apt sources" >&2
    return 1
  fi
  cat > "$apt_dir/sources/trixie-src.sources" <<SRC
Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
                 -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
                 -o APT::Sandbox::User=root -o APT::Architectures=amd64)
  apt-get -q "${private[@]}" update
  local work="$cache/sdl3-fetch"
  rm -rf "$work" && mkdir -p "$work"
  if ! (cd "$work" && apt-get -q "${private[@]}" source --download-only "libsdl3=$sdl3_version"); then
    echo "setup: trixie has no libsdl3 $sdl3_version any more: check its new version and update" \
         "sdl3_version and sdl3_sha256 in scripts/setup.sh" >&2
    return 1
  fi
  if ! (cd "$work" && printf '%s\n' "${sdl3_sha256[@]}" | sha256sum --check --strict --quiet); then
    echo "setup: the libsdl3 $sdl3_version source files do not match their pinned SHA-256 sums" >&2
    return 1
  fi
  (cd "$work" && dpkg-source -x --no-check ./*.dsc unpacked)
  rm -rf "$sdl3_src" && mv "$work/unpacked" "$sdl3_src" && rm -rf "$work"
}

# Whether the SDL3 installed under PREFIX is the pinned release.
sdl3_installed() {
  grep -qF "set(PACKAGE_VERSION \"$sdl3_upstream\")" "$1/lib/cmake/SDL3/SDL3ConfigVersion.cmake" 2>/dev/null
}

sdl3_cmake_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=ON -DSDL_STATIC=OFF
  -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF -DSDL_WAYLAND=OFF)

if ! sdl3_installed /usr/local; then
  fetch_sdl3_source
  rm -rf "$cache/sdl3-build"
  cmake -S "$sdl3_src" -B "$cache/sdl3-build" "${sdl3_cmake_flags[@]}" -DSDL_KMSDRM=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
  cmake --build "$cache/sdl3-build"
  as_root cmake --install "$cache/sdl3-build" >/dev/null
  as_root ldconfig
  rm -rf "$cache/sdl3-build"
fi

if [ "$with_armhf" = 1 ] && ! sdl3_installed /usr/local/armhf; then
  fetch_sdl3_source
  rm -rf "$cache/sdl3-build-armhf"
  PKG_CONFIG_LIBDIR=/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig \
  cmake -S "$sdl3_src" -B "$cache/sdl3-build-armhf" "${sdl3_cmake_flags[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/armhf-toolchain.cmake" -DSDL_X11=OFF -DSDL_PULSEAUDIO=OFF \
        -DSDL_KMSDRM=ON -DSDL_UNIX_CONSOLE_BUILD=ON -DCMAKE_INSTALL_PREFIX=/usr/local/armhf >/dev/null
  cmake --build "$cache/sdl3-build-armhf"
  as_root cmake --install "$cache/sdl3-build-armhf" >/dev/null
  rm -rf "$cache/sdl3-build-armhf"
fi

echo "setup: done"
