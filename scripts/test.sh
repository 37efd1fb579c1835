#!/usr/bin/env bash
# Set-up, build and every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "${SLIME_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
