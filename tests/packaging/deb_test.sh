#!/usr/bin/env bash
# cpack makes a Debian package whose dependencies were computed from the program's libraries and
# which carries the program, its content and its desktop files.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null)
deb=$(ls "$scratch"/slime_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libopenal1 libsqlite3 libturbojpeg0 fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/slime ./usr/share/slime/content/scenes/play.json ./usr/share/applications/org.slimetoy.Slime.desktop \
         ./usr/share/man/man6/slime.6; do
  grep -q " $f\$" <<<"$contents" || { echo "not in the package: $f"; exit 1; }
done
echo "$(basename "$deb"): Depends: $depends"
