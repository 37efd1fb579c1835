#!/usr/bin/env bash
# Makes the pictures of README.md with the toy itself, headless: a screenshot of a slime being
# pressed (docs/screenshots/play.png), the selection screen (docs/screenshots/selection.png) and a
# few seconds of play (docs/play.gif). Needs a build (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
slime="${SLIME_BUILD_DIR:-$root/build}/app/slime"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts="$root/content/scripts"
"$slime" --headless --size 540x960 --frames 160 --data-dir "$work/play" --script "$scripts/demo-touches.jsonl" \
  --screenshot "40:$work/play.png" --record "$work/play.gif" 2>/dev/null
"$slime" --headless --size 540x960 --data-dir "$work/grid" --script "$scripts/open-selection.jsonl" \
  --screenshot "60:$work/selection.png" 2>/dev/null
mkdir -p "$root/docs/screenshots"
mv "$work/play.png" "$work/selection.png" "$root/docs/screenshots/"
# A smaller picture with fewer colours keeps the animation small enough for a page; the first frames are the still slime.
convert "$work/play.gif" -coalesce -resize 40% -colors 64 -layers optimize "$root/docs/play.gif"
ls -l "$root/docs/screenshots" "$root/docs/play.gif"
