#!/usr/bin/env bash
# Contact sheet of the 64 built-in slimes, each simulated through a press and a swipe and drawn in
# software: build/previews/sheet.png. Needs ImageMagick's montage for the labelled sheet.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${SLIME_BUILD_DIR:-$root/build}
out=${1:-$build/previews}
cmake --build "$build" --target slime-gen >/dev/null
"$build/tools/gen/slime-gen" --resources "$root/content/resources" \
  --definitions "$root/content/definitions/builtin.json" --previews "$out" preview
args=()
i=0
while IFS= read -r label; do
  args+=(-label "$i $label" "$out/$i.png")
  i=$((i + 1))
done < "$out/labels.txt"
montage -font DejaVu-Sans -pointsize 11 "${args[@]}" -tile 16x4 -geometry 102x204+3+3 -background '#202028' \
  -fill '#e0e0e0' "$out/sheet.png"
echo "$out/sheet.png"
