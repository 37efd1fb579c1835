#!/usr/bin/env bash
# Renders the committed PNG sizes of the application icon from slime.svg (needs rsvg-convert).
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 32 48 64 128 256 512; do
  rsvg-convert -w "$s" -h "$s" slime.svg -o "slime-$s.png"
done
