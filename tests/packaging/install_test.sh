#!/usr/bin/env bash
# Installs the build into a scratch prefix, then runs the installed program headless from an
# unrelated folder: it must render a frame that is not blank, reading its content from the prefix.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/slime bin/slime-file bin/slime-trace share/slime/content/scenes/play.json \
         share/applications/org.slimetoy.Slime.desktop share/metainfo/org.slimetoy.Slime.metainfo.xml \
         share/icons/hicolor/256x256/apps/org.slimetoy.Slime.png share/icons/hicolor/scalable/apps/org.slimetoy.Slime.svg \
         share/man/man6/slime.6; do
  [ -e "$scratch/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
if find "$scratch/prefix" -name 'test_*' -o -name 'bench_*' -o -name 'fuzz_*' | grep -q .; then
  echo "tests, benchmarks or fuzzers were installed"; exit 1
fi
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
env -u SLIME_CONTENT_DIR "$scratch/prefix/bin/slime" --headless --size 108x192 --frames 4 \
  --data-dir "$scratch/data" --screenshot "4:$scratch/shot.png" 2>"$scratch/err.txt" ||
  { cat "$scratch/err.txt"; exit 1; }
grep -q "Content from $scratch/prefix/share/slime/content" "$scratch/err.txt" ||
  { echo "content was not read from the prefix:"; cat "$scratch/err.txt"; exit 1; }
colours=$(convert "$scratch/shot.png" -format '%k' info:)
[ "$colours" -gt 16 ] || { echo "the screenshot is blank ($colours colours)"; exit 1; }
echo "installed program rendered $colours colours"
