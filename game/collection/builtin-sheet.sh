#!/usr/bin/env bash
# Contact sheet of every built-in slime as the toy draws it: the play scene runs headless, the N
# key steps to each slime, a finger presses and swipes, and the frame after it lifts is kept.
# Writes $out/sheet.png (default: <build>/builtin-sheet). Needs ImageMagick's montage for the labels.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${SLIME_BUILD_DIR:-$root/build}
out=${1:-$build/builtin-sheet}
cmake --build "$build" --target slime-builtin-sheet >/dev/null
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
  "$build/game/collection/slime-builtin-sheet" --root "$root" --out "$out" 2>"$out.log" >/dev/null
args=()
i=0
while IFS= read -r label; do
  args+=(-label "$i $label" "$out/$i.png")
  i=$((i + 1))
done < "$out/labels.txt"
montage -font DejaVu-Sans -pointsize 11 "${args[@]}" -tile 16x4 -geometry 180x320+3+3 -background '#202028' \
  -fill '#e0e0e0' "$out/sheet.png"
echo "$out/sheet.png"
