#!/usr/bin/env bash
# Builds the libraries the browser build links with emcc from Debian's own source packages.
# Sources come through a private apt configuration (the machine's own is never changed); each
# library is installed under ~/.cache/slime-web/<package>-<version>/ and rebuilt only when the
# source version or its build step changes. Prints the prefix folders, one a line, dependencies
# first, for the web build to search. All static, -O2, without threads.
#   scripts/web-libs.sh [PACKAGE...]   default: every library in the list below
#   scripts/web-libs.sh --check        every library, then web/libs built against them: a program
#                                      linking each one run under node, and a page for SDL's
#                                      browser backend run in headless Chromium; fails unless both pass
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${SLIME_WEB_CACHE:-$HOME/.cache/slime-web}
apt_dir="$cache/apt"
export NODE_PATH=/usr/share/nodejs
# ccache does not know emcc's cache-relevant options.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

libraries=(zlib libpng1.6 freetype libogg libvorbis giflib libjpeg-turbo libsdl2 sqlite3 fribidi
           harfbuzz libimagequant libsndfile)
check=
if [ "${1:-}" = --check ]; then
  check=1
elif [ $# -gt 0 ]; then
  libraries=("$@")
fi

# What each library is built against; those are built first.
declare -A needs=([libpng1.6]=zlib [freetype]=zlib [libvorbis]=libogg [harfbuzz]=freetype
                  [libsndfile]="libogg libvorbis")

# Scratch space for a run; a prefix being built when the run fails is removed with it.
scratch=
building=
cleanup() {
  [ -n "$building" ] && rm -rf "$building"
  [ -n "$scratch" ] && rm -rf "$scratch"
  return 0
}

apt_opts=()
private_apt() {
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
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
  apt-cache "${apt_opts[@]}" showsrc "$1" | sed -n 's/^Version: *//p' | sort -V | tail -1
}

# Unpacks the source package into $cache/src/<pkg>-<version>/ (once); prints that folder.
fetch_source() {
  local pkg=$1 version=$2 dir="$cache/src/$1-${2//:/_}"
  if [ ! -d "$dir" ]; then
    local work="$scratch/fetch-$pkg"
    mkdir -p "$work"
    (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >&2 &&
      dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    mv "$work/tree" "$dir"
  fi
  echo "$dir"
}

# Flags every library is compiled with.
c_flags="-O2 -DNDEBUG"

# CMake-built libraries; the prefixes of their dependencies are searched.
dep_prefixes=()
build_cmake() {
  local src=$1 prefix=$2; shift 2
  local bdir path
  bdir=$(mktemp -d "$scratch/cmake.XXXXXX")
  path=$(IFS=';'; echo "${dep_prefixes[*]:-}")
  emcmake cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$c_flags" -DCMAKE_CXX_FLAGS_RELEASE="$c_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$path" -DCMAKE_PREFIX_PATH="$path" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$bdir" --parallel 4 >&2
  cmake --install "$bdir" >&2
}

# Compiles the named C files of a source folder into one static library.
compile_archive() {
  local src=$1 archive=$2 flags=$3; shift 3
  local bdir c running=0
  bdir=$(mktemp -d "$scratch/objects.XXXXXX")
  mkdir -p "$(dirname "$archive")"
  for c in "$@"; do
    # shellcheck disable=SC2086
    emcc $c_flags $flags -c "$src/$c.c" -o "$bdir/${c//\//_}.o" &
    if [ $((++running)) -ge 4 ]; then
      wait -n
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n
    running=$((running - 1))
  done
  emar rcs "$archive" "$bdir"/*.o
}

# Writes a pkg-config file. The prefixes hold static archives only, so what a library needs is a
# plain requirement rather than a private one.
#   write_pc PREFIX NAME VERSION LIBS [REQUIRES] [CFLAGS]
write_pc() {
  local prefix=$1 name=$2 version=$3 libs=$4 requires=${5:-} cflags=${6:--I\$\{includedir\}}
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name built for the browser
Version: $version
Requires: $requires
Libs: -L\${libdir} $libs
Cflags: $cflags
PC
}

# The upstream version of a Debian version: 1:1.2.13.dfsg-1 -> 1.2.13.
upstream() {
  local v=${1#*:}
  v=${v%-*}
  echo "${v%%[+~]*}" | sed 's/\.dfsg$//'
}

# zlib's Debian source lacks the files its CMake list names for Windows: compiled directly.
build_zlib() {
  local src=$1 prefix=$2 version=$3
  compile_archive "$src" "$prefix/lib/libz.a" "-DHAVE_UNISTD_H -DHAVE_STDARG_H" adler32 compress crc32 \
    deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil
  mkdir -p "$prefix/include"
  cp "$src/zlib.h" "$prefix/include/"
  # As zlib's configure does: the installed header says what the library was compiled with.
  sed -e 's/^#ifdef HAVE_UNISTD_H.*/#if 1/' -e 's/^#ifdef HAVE_STDARG_H.*/#if 1/' "$src/zconf.h" \
    >"$prefix/include/zconf.h"
  write_pc "$prefix" zlib "$(upstream "$version")" -lz
}

build_libpng1_6() {
  build_cmake "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

build_freetype() {
  build_cmake "$1" "$2" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
}

# giflib ships a plain Makefile: its library sources compiled directly.
build_giflib() {
  local src=$1 prefix=$2 version=$3
  compile_archive "$src" "$prefix/lib/libgif.a" "" dgif_lib egif_lib gifalloc gif_err gif_font \
    gif_hash openbsd-reallocarray quantize
  mkdir -p "$prefix/include"
  cp "$src/gif_lib.h" "$prefix/include/"
  write_pc "$prefix" gif "$(upstream "$version")" -lgif
}

# libogg's CMake type checks fail under emcmake: its one configured header is written here.
build_libogg() {
  local src=$1 prefix=$2 version=$3
  mkdir -p "$prefix/include/ogg"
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
  write_pc "$prefix" ogg "$(upstream "$version")" -logg
}

# libvorbis (vorbis, vorbisfile and vorbisenc), against the libogg built before it.
build_libvorbis() {
  local src=$1 prefix=$2 version=$3 ogg=${dep_prefixes[0]}
  mkdir -p "$prefix/include"
  cp -r "$src/include/vorbis" "$prefix/include/"
  compile_archive "$src/lib" "$prefix/lib/libvorbis.a" "-I$src/include -I$src/lib -I$ogg/include" \
    analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy \
    registry res0 sharedbook smallft synthesis window
  compile_archive "$src/lib" "$prefix/lib/libvorbisfile.a" "-I$src/include -I$ogg/include" vorbisfile
  compile_archive "$src/lib" "$prefix/lib/libvorbisenc.a" "-I$src/include -I$src/lib -I$ogg/include" \
    vorbisenc
  local v
  v=$(upstream "$version")
  write_pc "$prefix" vorbis "$v" "-lvorbis -lm" ogg
  write_pc "$prefix" vorbisfile "$v" -lvorbisfile vorbis
  write_pc "$prefix" vorbisenc "$v" -lvorbisenc vorbis
}

build_libjpeg_turbo() {
  build_cmake "$1" "$2" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON \
    -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE
}

# SDL's own Emscripten backend: video on WebGL through emscripten's EGL, touch as finger events,
# timers, and the Web Audio driver. Threads off, as for every library here.
build_libsdl2() {
  build_cmake "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_CCACHE=OFF
}

# SQLite's amalgamation, generated by its own tools (the native compiler and tclsh) in scratch.
build_sqlite3() {
  local src=$1 prefix=$2 version=$3 gen="$scratch/sqlite"
  mkdir -p "$gen" "$prefix/include"
  (cd "$gen" && env -u CC -u CFLAGS "$src/configure" --disable-tcl --disable-readline \
     --disable-shared >&2 && make -j4 sqlite3.c >&2)
  compile_archive "$gen" "$prefix/lib/libsqlite3.a" \
    "-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION" sqlite3
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$prefix/include/"
  write_pc "$prefix" sqlite3 "$(upstream "$version")" -lsqlite3
}

# FriBidi's tables come generated in its source: the library compiled directly, with the one
# header its configure would write.
build_fribidi() {
  local src=$1 prefix=$2 version=$3 v
  v=$(upstream "$version")
  mkdir -p "$prefix/include/fribidi"
  sed -e 's/@PACKAGE@/fribidi/' -e 's/@PACKAGE_NAME@/GNU FriBidi/' \
      -e 's|@PACKAGE_BUGREPORT@|https://github.com/fribidi/fribidi/issues/new|' \
      -e "s/@FRIBIDI_VERSION@/$v/" -e "s/@FRIBIDI_MAJOR_VERSION@/${v%%.*}/" \
      -e "s/@FRIBIDI_MINOR_VERSION@/$(echo "$v" | cut -d. -f2)/" \
      -e "s/@FRIBIDI_MICRO_VERSION@/$(echo "$v" | cut -d. -f3)/" \
      -e "s/@FRIBIDI_INTERFACE_VERSION@/$(sed -n 's/^interface_version = //p' "$src/meson.build")/" \
      -e 's/@SIZEOF_INT@/4/' -e 's/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@/#undef FRIBIDI_BUILT_WITH_MSVC/' \
      -e '/@configure_input@/d' "$src/lib/fribidi-config.h.in" >"$prefix/include/fribidi/fribidi-config.h"
  cp "$src"/lib/fribidi*.h "$prefix/include/fribidi/"
  compile_archive "$src/lib" "$prefix/lib/libfribidi.a" \
    "-I$prefix/include/fribidi -I$src/lib -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DHAVE_STRINGIZE=1 -DSTDC_HEADERS=1" \
    fribidi fribidi-arabic fribidi-bidi fribidi-bidi-types fribidi-char-sets fribidi-char-sets-cap-rtl \
    fribidi-char-sets-cp1255 fribidi-char-sets-cp1256 fribidi-char-sets-iso8859-6 \
    fribidi-char-sets-iso8859-8 fribidi-char-sets-utf8 fribidi-deprecated fribidi-joining \
    fribidi-joining-types fribidi-mirroring fribidi-brackets fribidi-run fribidi-shape
  write_pc "$prefix" fribidi "$v" -lfribidi "" "-I\${includedir}/fribidi"
}

# HarfBuzz from its single-file source, with the FreeType helpers, against the FreeType built here.
build_harfbuzz() {
  build_cmake "$1" "$2" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_BUILD_UTILS=OFF
}

# libimagequant 2's C library, compiled directly (its CMake list also builds a shared library).
build_libimagequant() {
  local src=$1 prefix=$2 version=$3
  mkdir -p "$prefix/include"
  compile_archive "$src" "$prefix/lib/libimagequant.a" "" libimagequant blur mediancut mempool \
    nearest pam kmeans
  cp "$src/libimagequant.h" "$prefix/include/"
  write_pc "$prefix" imagequant "$(upstream "$version")" "-limagequant -lm"
}

# libsndfile with Ogg Vorbis (and WAV and its other built-in formats) against the libogg and
# libvorbis built here; FLAC, Opus and MPEG left out. Its CMake list takes Vorbis only together
# with FLAC and Opus, so it is configured for its headers alone and compiled directly, the FLAC and
# Opus sources as their stubs.
build_libsndfile() {
  local src=$1 prefix=$2 version=$3 gen="$scratch/sndfile" dep
  emcmake cmake -S "$src" -B "$gen" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENABLE_EXTERNAL_LIBS=OFF \
    -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_CPACK=OFF -DBUILD_SHARED_LIBS=OFF >&2
  sed -i 's/^#define HAVE_EXTERNAL_XIPH_LIBS 0$/#ifndef HAVE_EXTERNAL_XIPH_LIBS\n#define HAVE_EXTERNAL_XIPH_LIBS 1\n#endif/' \
    "$gen/src/config.h"
  grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$gen/src/config.h"
  local flags="-I$gen/src -I$gen/include -I$src/src -I$src/include"
  for dep in "${dep_prefixes[@]}"; do flags+=" -I$dep/include"; done
  compile_archive "$src" "$prefix/lib/libsndfile.a" "$flags -DHAVE_EXTERNAL_XIPH_LIBS=0" \
    src/flac src/ogg_opus
  compile_archive "$src" "$prefix/lib/libsndfile.a" "$flags" \
    src/common src/file_io src/command src/pcm src/ulaw src/alaw src/float32 src/double64 \
    src/ima_adpcm src/ms_adpcm src/gsm610 src/dwvw src/vox_adpcm src/interleave src/strings \
    src/dither src/cart src/broadcast src/audio_detect src/ima_oki_adpcm src/alac src/chunk src/ogg \
    src/chanmap src/id3 src/sndfile src/aiff src/au src/avr src/caf src/dwd src/g72x src/htk \
    src/ircam src/macos src/mat4 src/mat5 src/nist src/paf src/pvf src/raw src/rx2 src/sd2 src/sds \
    src/svx src/txw src/voc src/wve src/w64 src/wavlike src/wav src/xi src/mpc2k src/rf64 \
    src/ogg_vorbis src/ogg_speex src/ogg_pcm src/ogg_vcomment src/nms_adpcm src/mpeg \
    src/mpeg_decode src/mpeg_l3_encode \
    src/GSM610/add src/GSM610/code src/GSM610/decode src/GSM610/gsm_create src/GSM610/gsm_decode \
    src/GSM610/gsm_destroy src/GSM610/gsm_encode src/GSM610/gsm_option src/GSM610/long_term \
    src/GSM610/lpc src/GSM610/preprocess src/GSM610/rpe src/GSM610/short_term src/GSM610/table \
    src/G72x/g721 src/G72x/g723_16 src/G72x/g723_24 src/G72x/g723_40 src/G72x/g72x \
    src/ALAC/ALACBitUtilities src/ALAC/ag_dec src/ALAC/ag_enc src/ALAC/alac_decoder \
    src/ALAC/alac_encoder src/ALAC/dp_dec src/ALAC/dp_enc src/ALAC/matrix_dec src/ALAC/matrix_enc
  mkdir -p "$prefix/include"
  cp "$src/include/sndfile.h" "$src/include/sndfile.hh" "$prefix/include/"
  write_pc "$prefix" sndfile "$(upstream "$version")" "-lsndfile -lm" "vorbisenc vorbis ogg"
}

step() {
  local pkg=$1 version=$2 prefix=$3 fn="build_${1//[.-]/_}" src
  echo "web-libs: building $pkg $version" >&2
  src=$(fetch_source "$pkg" "$version")
  rm -rf "$prefix"
  mkdir -p "$prefix"
  "$fn" "$src" "$prefix" "$version"
}

# What a prefix was built by: its build step and the helpers that step calls, the compiler, and
# the recipes of the prefixes it was built against.
#   recipe PACKAGE [DEPENDENCY_PREFIX...]
recipe() {
  local fn="build_${1//[.-]/_}" body helper dep
  body=$(declare -f "$fn")
  for helper in build_cmake compile_archive write_pc upstream; do
    [[ $body == *"$helper "* ]] && body+=$(declare -f "$helper")
  done
  for dep in "${@:2}"; do
    body+=$(cat "$dep/.built")
  done
  printf '%s\n%s\n%s\n' "$body" "$c_flags" "$emcc_version" | sha256sum | cut -d' ' -f1
}

# Builds a library (its dependencies first) unless its prefix is built by the same recipe.
declare -A prefix_of=()
printed=()
ensure() {
  local pkg=$1 dep
  [ -n "${prefix_of[$pkg]:-}" ] && return 0
  if ! declare -F "build_${pkg//[.-]/_}" >/dev/null; then
    echo "web-libs: no build step for $pkg" >&2
    exit 1
  fi
  local deps=()
  for dep in ${needs[$pkg]:-}; do
    ensure "$dep"
    deps+=("${prefix_of[$dep]}")
  done
  local version prefix sum
  version=$(source_version "$pkg")
  if [ -z "$version" ]; then
    echo "web-libs: no source package $pkg" >&2
    exit 1
  fi
  prefix="$cache/$pkg-${version//:/_}"
  sum=$(recipe "$pkg" "${deps[@]}")
  if [ "$(cat "$prefix/.built" 2>/dev/null)" != "$sum" ]; then
    building=$prefix
    dep_prefixes=("${deps[@]}")
    local start=$SECONDS
    step "$pkg" "$version" "$prefix"
    echo "$sum" >"$prefix/.built.new" && mv "$prefix/.built.new" "$prefix/.built"
    building=
    echo "web-libs: built $pkg in $((SECONDS - start)) s" >&2
  fi
  prefix_of[$pkg]=$prefix
  printed+=("$prefix")
}

# Builds the checks in web/libs against the prefixes and runs them.
run_checks() {
  local dir="$scratch/check" path
  path=$(IFS=';'; echo "${printed[*]}")
  echo "web-libs: checking the libraries" >&2
  emcmake cmake -S "$root/web/libs" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$path" -DCMAKE_FIND_ROOT_PATH="$path" >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; return 1; }
  cmake --build "$dir" --parallel 4 >>"$dir.log" 2>&1 || { cat "$dir.log" >&2; return 1; }
  # The old loader fetches its .wasm with node's fetch unless that is switched off.
  (cd "$dir" && node --no-experimental-fetch libs_check.js) >&2 ||
    { echo "web-libs: the library check failed" >&2; return 1; }
  if ! chromium --headless --no-sandbox --disable-gpu --enable-unsafe-swiftshader --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync --disable-quic \
      --touch-events=enabled --user-data-dir="$scratch/chromium" --virtual-time-budget=10000 \
      --dump-dom "file://$dir/sdl_check.html" >"$dir/page.html" 2>"$dir/chromium.log"; then
    echo "web-libs: Chromium failed on the SDL check page:" >&2
    tail -20 "$dir/chromium.log" >&2
    return 1
  fi
  python3 -c '
import re, sys
found = re.search(r"<pre id=\"out\">(.*?)</pre>", open(sys.argv[1]).read(), re.S)
print(found.group(1).strip() if found and found.group(1).strip() else "the page printed nothing")
' "$dir/page.html" >&2
  grep -q '^sdl ok$' "$dir/page.html" || { echo "web-libs: the SDL check page failed" >&2; return 1; }
}

main() {
  mkdir -p "$cache/src"
  # One run at a time: a second run waits here, then finds the libraries built.
  exec 9>"$cache/.lock"
  flock 9
  scratch=$(mktemp -d)
  trap cleanup EXIT
  trap 'exit 130' INT TERM
  private_apt
  emcc_version=$(emcc --version | head -1)
  for pkg in "${libraries[@]}"; do
    ensure "$pkg"
  done
  if [ -n "$check" ]; then
    run_checks
  fi
  printf '%s\n' "${printed[@]}"
}
# On one line, so that the whole file is read before any of it runs.
main; exit
