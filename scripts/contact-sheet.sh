#!/usr/bin/env bash
# Contact sheet of the built-in slimes as the toy draws them: one tile per slime, at rest (left)
# and halfway through a swipe (right), eight tiles a row, labelled with index and label.
# Usage: scripts/contact-sheet.sh [OUT_DIR]   (default <build>/contact-sheet; writes OUT_DIR/sheet.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIME_BUILD_DIR:-$root/build}
out=${1:-$build/contact-sheet}
mkdir -p "$out"
cmake --build "$build" --target slime-builtin-sheet >/dev/null
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
  "$build/game/collection/slime-builtin-sheet" --root "$root" --out "$out" --downscale 1 --rest-and-squeeze \
  2>"$out/run.log" >/dev/null || { echo "contact-sheet: the sheet tool failed (see $out/run.log)" >&2; exit 1; }
args=()
i=0
while IFS= read -r label; do
  convert "$out/$i-rest.png" "$out/$i-squeeze.png" -resize 50% +append "$out/tile-$i.png"
  args+=(-label "$i $label" "$out/tile-$i.png")
  i=$((i + 1))
done < "$out/labels.txt"
montage -font DejaVu-Sans -pointsize 11 "${args[@]}" -tile 8x -geometry 360x320+3+3 -background '#202028' \
  -fill '#e0e0e0' "$out/sheet.png.tmp.png"
mv "$out/sheet.png.tmp.png" "$out/sheet.png"
echo "$out/sheet.png"
