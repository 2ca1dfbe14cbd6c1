#!/usr/bin/env bash
# Builds the demo for the browser (WebAssembly and WebGL 2, with Debian's
# Emscripten) into build/web: index.html, cone-demo.js, cone-demo.wasm and
# cone-demo.data, and beside it the mesh page, studio.html with
# cone-studio.js, .wasm and .data: static files that any web host can serve,
# each with a Brotli (.br) and a gzip (.gz) copy beside it for hosts that
# send such copies. The server here sends them compressed as the browser
# accepts (tools/web/serve.mjs). --package builds the npm package instead.
#   scripts/web.sh                      build, then serve build/web on
#                                       http://127.0.0.1:8000/ until interrupted
#   scripts/web.sh --port N             the same on port N
#   scripts/web.sh --build-only         build only
#   scripts/web.sh --screenshot FILE    build, open the page in headless
#                                       Chromium, save the canvas once the first
#                                       frames are shown, press Escape and print
#                                       the page's console output
#   scripts/web.sh --studio-screenshot FILE
#                                       build, open the mesh page in headless
#                                       Chromium with a cone in its address and
#                                       save the whole page once it is drawn
#   scripts/web.sh --package            build the npm package cone-mesh-wasm
#                                       into build/npm: package/ and npm
#                                       pack's .tgz (docs/web.md)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    sed -n '2,23s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

MODE=serve
PORT=8000
SCREENSHOT=
while [ $# -gt 0 ]; do
    case "$1" in
        --build-only) MODE=build ;;
        --package) MODE=package ;;
        --screenshot | --studio-screenshot)
            [ $# -ge 2 ] || usage
            MODE=${1#--}
            SCREENSHOT=$(realpath -m "$2")
            shift
            ;;
        --port)
            [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
            PORT=$2
            shift
            ;;
        -h | --help) usage ;;
        *) usage ;;
    esac
    shift
done

ensure_packages "${WEB_PACKAGES[@]}"
# Debian's Emscripten runs its JavaScript tools with Debian's node packages.
export NODE_PATH=/usr/share/nodejs
ensure_npm_folder "$WEB_TOOLS_DIR"
if [ "$MODE" = package ]; then
    # Linking the module puts the package together and packs it
    # (src/npm/CMakeLists.txt, tools/npm/pack.mjs).
    configure_and_build web -- cone-wasm
    NPM_DIR="$ROOT_DIR/build/npm"
    for tarball in "$NPM_DIR"/*.tgz; do
        echo "Packed $tarball: $(($(stat -c %s "$tarball") / 1024)) KiB (the package itself: $NPM_DIR/package)"
    done
    exit 0
fi
configure_and_build web -- cone-demo cone-studio
WEB_DIR="$ROOT_DIR/build/web"
echo "Built $WEB_DIR: $(cd "$WEB_DIR" && echo *)"

case "$MODE" in
    build) ;;
    serve) exec node "$ROOT_DIR/tools/web/serve.mjs" "$WEB_DIR" "$PORT" ;;
    screenshot | studio-screenshot)
        ensure_packages "${BROWSER_PACKAGES[@]}"
        ensure_node_modules
        mkdir -p "$(dirname "$SCREENSHOT")"
        exec node "$ROOT_DIR/tools/web/$MODE.mjs" "$WEB_DIR" "$SCREENSHOT"
        ;;
esac
