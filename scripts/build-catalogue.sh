#!/usr/bin/env bash
# Regenerates the catalogue's slime files and icons in content/app-files (Slimes/, Icons/) from
# the entries of content/app-files/SlimeList.txt: the play scene runs headless as the authoring
# environment, plays each built-in slime and saves it with the authoring save.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIME_BUILD_DIR:-$root/build}
out=${1:-$root/content/app-files}
cmake --build "$build" --target slime-build-catalogue >/dev/null
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
  "$build/game/collection/slime-build-catalogue" --root "$root" --out "$out" 2>"$build/build-catalogue.log"
