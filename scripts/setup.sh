#!/usr/bin/env bash
# Installs the Debian packages the project needs; a no-op when they are all present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libcli11-dev libtinyobjloader-dev libglm-dev
  libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libopenal-data libsndfile1-dev
  libfreetype-dev libharfbuzz-dev libfribidi-dev fonts-dejavu-core fonts-material-design-icons-iconfont
  libpng-dev libturbojpeg0-dev libjpeg62-turbo-dev libgif-dev libimagequant-dev
  libsqlite3-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth xdotool imagemagick sox libsox-fmt-base
  desktop-file-utils appstream man-db dpkg-dev file librsvg2-bin
)

# "setup.sh web" also installs what the browser build needs (scripts/web.sh; tclsh generates
# SQLite's single-file source for it).
if [ "${1:-}" = web ]; then
  packages+=(emscripten chromium tcl)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The list above can be incomplete in ways dpkg cannot see (a library's CMake config that needs
# files from a package it does not depend on): find every library as the build will.
root=$(cd "$(dirname "$0")/.." && pwd)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! cmake -S "$root/cmake/probe" -B "$probe" -G Ninja >"$probe/log" 2>&1; then
  echo "setup: the build's libraries are not all usable; CMake says:" >&2
  grep -E -A6 'CMake Error|not found|does not exist' "$probe/log" | head -40 >&2
  echo "setup: a Debian package is missing from scripts/setup.sh (dpkg -S or apt-file finds the owner of a file named above)" >&2
  exit 1
fi
