#!/usr/bin/env bash
# Regenerates the interface scene files under content/ from scene_gen.cpp:
#   tools/scene-gen/generate.sh
# Builds the generator with the system compiler (it needs only the JSON library), then runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TMPDIR:-/tmp}/slime-scene-gen
c++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -I"$root" \
  "$root/tools/scene-gen/main.cpp" "$root/tools/scene-gen/scene_gen.cpp" -o "$out"
"$out" "$root/content"
