#!/usr/bin/env bash
# Set-up, build and start the toy: a window where there is a display, otherwise a headless run
# that writes a short animation and screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
slime="${SLIME_BUILD_DIR:-$root/build}/app/slime"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$slime" "$@"
fi
out="$root/build/headless-run"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
script="$root/content/scripts/demo-touches.jsonl"
args=(--headless --size 540x960 --frames 160 --data-dir "$out/data"
      --screenshot "40:$out/shot-040.png" --screenshot "100:$out/shot-100.png" --screenshot "160:$out/shot-160.png"
      --record "$out/play.gif")
[ -f "$script" ] && args+=(--script "$script")
"$slime" "${args[@]}" "$@"
echo "No display found: a headless run wrote $out/play.gif and screenshots $out/shot-*.png"
