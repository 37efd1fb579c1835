#!/usr/bin/env bash
# The browser build: installs what it needs, builds into build-web/ and serves or tests it.
#   scripts/web.sh          build, then serve the toy's page on localhost (prints the address)
#   scripts/web.sh build    build only
#   scripts/web.sh test     build, then run the browser tests in headless Chromium
# The native build and its tests never depend on this script. SLIME_WEB_PORT: the port served
# (8765); SLIME_WEB_PREFIXES: ';'-separated library prefixes to use instead of scripts/web-libs.sh's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-serve}
out="$root/build-web"
# Debian's emscripten runs its tools with the machine's node, which must see Debian's modules.
export NODE_PATH=/usr/share/nodejs

install_missing() {
  bash scripts/setup.sh web
  if [ ! -d web/node_modules/playwright-core ]; then
    echo "web: installing playwright-core"
    (cd web && npm install --no-audit --no-fund --no-package-lock --silent)
  fi
}

build() {
  echo "== web: native twin"
  cmake -S web -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$out/native" --parallel "$(nproc)"
  echo "== web: libraries (cached under ~/.cache/slime-web)"
  local prefixes
  prefixes=${SLIME_WEB_PREFIXES:-$(scripts/web-libs.sh | paste -sd';')}
  echo "== web: WebAssembly"
  # ccache does not know emcc's cache-relevant options: build without it.
  CMAKE_CXX_COMPILER_LAUNCHER= CMAKE_C_COMPILER_LAUNCHER= \
    emcmake cmake -S web -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_FIND_ROOT_PATH=$prefixes" "-DCMAKE_PREFIX_PATH=$prefixes" >/dev/null
  cmake --build "$out/wasm" --parallel "$(nproc)"
  echo "web: the page is in $out/wasm/page ($(du -sh "$out/wasm/page" | cut -f1))"
}

run_tests() {
  local native hash step
  native=$("$out/native/kernel_check")
  echo "$native" | sed 's/^/native /'
  hash=$(echo "$native" | sed -n 's/^kernel hash //p')
  step=$(echo "$native" | sed -n 's/^kernel step two fingers \([0-9.]*\) us$/\1/p')
  node web/test/kernel_check.mjs "$out/wasm" "$hash" "$step"
  # The old loader fetches its .wasm with node's fetch unless that is switched off.
  (cd "$out/wasm" && node --no-experimental-fetch libs_check.js /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  # The toy's page played with touches in a phone-sized headless Chromium.
  node web/test/toy.mjs "$out/wasm/page" "$out/shots"
}

case "$mode" in
  build) install_missing; build ;;
  test) install_missing; build; run_tests; echo "web: tests passed" ;;
  serve)
    install_missing; build
    exec node web/test/serve.mjs "$out/wasm/page" "${SLIME_WEB_PORT:-8765}" ;;
  *) echo "usage: scripts/web.sh [serve|build|test]" >&2; exit 2 ;;
esac
