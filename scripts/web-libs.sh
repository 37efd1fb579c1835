#!/usr/bin/env bash
# Builds the libraries the browser build links with emcc from Debian's own source packages.
# Sources come through a private apt configuration (the machine's own is never changed); each
# library is installed under ~/.cache/slime-web/<package>-<version>/ and rebuilt only when the
# source version changes. Prints the prefix folders, one a line, for the web build to search.
#   scripts/web-libs.sh [PACKAGE...]     default: every library in the list below
set -euo pipefail
cache=${SLIME_WEB_CACHE:-$HOME/.cache/slime-web}
apt_dir="$cache/apt"
export NODE_PATH=/usr/share/nodejs

libraries=(zlib libpng1.6 freetype libogg libvorbis giflib libjpeg-turbo)
[ $# -gt 0 ] && libraries=("$@")

apt_opts=()
private_apt() {
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
  local uri
  uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
  if [ -z "$uri" ]; then
    echo "web-libs: no Debian source address in /etc/apt/sources.list.d/debian.sources" >&2
    exit 1
  fi
  echo "deb-src $uri bookworm main" >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null/none
            -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache")
  # The index is refreshed once a day.
  if [ -z "$(find "$apt_dir/state/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null)" ]; then
    apt-get "${apt_opts[@]}" update -qq >&2
  fi
}

source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" | sed -n 's/^Version: *//p' | head -1
}

# Unpacks the source package into $cache/src/<pkg>-<version>/ (once); prints that folder.
fetch_source() {
  local pkg=$1 version=$2 dir="$cache/src/$1-${2//:/_}"
  if [ ! -d "$dir" ]; then
    local work
    work=$(mktemp -d "$cache/src/.fetch.XXXXXX")
    (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >&2 &&
      dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    mv "$work/tree" "$dir"
    rm -rf "$work"
  fi
  echo "$dir"
}

# CMake-built libraries; the prefixes built so far are visible to the next one.
prefixes=()
build_cmake() {
  local src=$1 prefix=$2; shift 2
  local bdir
  bdir=$(mktemp -d)
  local path
  path=$(IFS=';'; echo "${prefixes[*]:-}")
  emcmake cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$path" -DCMAKE_PREFIX_PATH="$path" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$bdir" --parallel 4 >&2
  cmake --install "$bdir" >&2
  rm -rf "$bdir"
}

# zlib's Debian source lacks the files its CMake list names for Windows: compiled directly.
build_zlib() {
  local src=$1 prefix=$2 bdir
  bdir=$(mktemp -d)
  mkdir -p "$prefix/lib" "$prefix/include"
  (cd "$bdir" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
                          inffast inflate inftrees trees uncompr zutil; do
     emcc -O2 -c "$src/$c.c" -o "$c.o"
   done && emar rcs "$prefix/lib/libz.a" ./*.o)
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  rm -rf "$bdir"
}

# giflib ships a plain Makefile: its library sources compiled directly.
build_giflib() {
  local src=$1 prefix=$2 bdir
  bdir=$(mktemp -d)
  mkdir -p "$prefix/lib" "$prefix/include"
  (cd "$bdir" && for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray \
                          quantize; do
     emcc -O2 -c "$src/$c.c" -o "$c.o"
   done && emar rcs "$prefix/lib/libgif.a" ./*.o)
  cp "$src/gif_lib.h" "$prefix/include/"
  rm -rf "$bdir"
}

# Compiles the named C files of a source folder into one static library.
compile_archive() {
  local src=$1 archive=$2 flags=$3; shift 3
  local bdir c
  bdir=$(mktemp -d)
  for c in "$@"; do
    # shellcheck disable=SC2086
    emcc -O2 $flags -c "$src/$c.c" -o "$bdir/$c.o"
  done
  emar rcs "$archive" "$bdir"/*.o
  rm -rf "$bdir"
}

# libogg's CMake type checks fail under emcmake: its one configured header is written here.
build_libogg() {
  local src=$1 prefix=$2
  mkdir -p "$prefix/lib" "$prefix/include/ogg"
  cp "$src/include/ogg/ogg.h" "$src/include/ogg/os_types.h" "$prefix/include/ogg/"
  cat >"$prefix/include/ogg/config_types.h" <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
  compile_archive "$src/src" "$prefix/lib/libogg.a" "-I$prefix/include" bitwise framing
}

# The decoder half of libvorbis (vorbis and vorbisfile), against the libogg built before it.
build_libvorbis() {
  local src=$1 prefix=$2 ogg=${prefixes[-1]}
  mkdir -p "$prefix/lib" "$prefix/include"
  cp -r "$src/include/vorbis" "$prefix/include/"
  compile_archive "$src/lib" "$prefix/lib/libvorbis.a" "-I$src/include -I$src/lib -I$ogg/include" \
    analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy \
    registry res0 sharedbook smallft synthesis window
  compile_archive "$src/lib" "$prefix/lib/libvorbisfile.a" "-I$src/include -I$ogg/include" vorbisfile
}

build_library() {
  local pkg=$1 src=$2 prefix=$3
  case "$pkg" in
    zlib) build_zlib "$src" "$prefix" ;;
    libpng1.6) build_cmake "$src" "$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF ;;
    freetype) build_cmake "$src" "$prefix" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
                -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON ;;
    libogg) build_libogg "$src" "$prefix" ;;
    libvorbis) build_libvorbis "$src" "$prefix" ;;
    giflib) build_giflib "$src" "$prefix" ;;
    libjpeg-turbo) build_cmake "$src" "$prefix" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON \
                     -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE ;;
    *) echo "web-libs: no build step for $pkg" >&2; return 1 ;;
  esac
}

private_apt
for pkg in "${libraries[@]}"; do
  version=$(source_version "$pkg")
  if [ -z "$version" ]; then
    echo "web-libs: no source package $pkg" >&2
    exit 1
  fi
  prefix="$cache/$pkg-${version//:/_}"
  if [ ! -f "$prefix/.built" ]; then
    echo "web-libs: building $pkg $version" >&2
    src=$(fetch_source "$pkg" "$version")
    rm -rf "$prefix"
    build_library "$pkg" "$src" "$prefix"
    touch "$prefix/.built"
  fi
  prefixes+=("$prefix")
  echo "$prefix"
done
