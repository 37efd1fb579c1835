#!/usr/bin/env bash
# Rebuilds the content generators and reruns them all. Outputs are made in a temporary folder and
# moved into content/ only when every generator succeeded, so a failed run changes nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIME_BUILD_DIR:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${SLIME_BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$build" --target slime-gen
gen="$build/tools/gen/slime-gen"

tmp=$(mktemp -d "$root/content/.generate.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/resources" "$tmp/definitions"
"$gen" --resources "$tmp/resources" textures meshes materials sounds
"$gen" --source "$root/content/definitions/builtin-source.json" \
       --definitions "$tmp/definitions/builtin.json" definitions

# Everything is made: move each file over its old copy (a rename each). Files of these folders that
# the generators do not make (for example object templates beside the meshes) are left alone.
res="$root/content/resources"
for dir in Textures Meshes Materials Sounds UI; do
  mkdir -p "$res/$dir"
  for f in "$tmp/resources/$dir"/*; do
    dest="$res/$dir/$(basename "$f")"
    # Each Vorbis stream gets a random serial number: keep the old file when the sound is the same.
    if [[ "$f" == *.ogg && -f "$dest" ]] && command -v sox >/dev/null &&
       cmp -s <(sox "$f" -t raw - 2>/dev/null) <(sox "$dest" -t raw - 2>/dev/null); then
      continue
    fi
    mv -f "$f" "$dest"
  done
done
mv -f "$tmp/definitions/builtin.json" "$root/content/definitions/builtin.json"
echo "content regenerated: $res and content/definitions/builtin.json"
