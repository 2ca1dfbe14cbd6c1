#!/usr/bin/env bash
# Builds the demo for the browser (WebAssembly and WebGL 2, with Debian's
# Emscripten) into build/web: index.html, cone-demo.js, cone-demo.wasm and
# cone-demo.data, static files that any web host can serve.
#   scripts/web.sh                      build, then serve build/web on
#                                       http://127.0.0.1:8000/ until interrupted
#   scripts/web.sh --port N             the same on port N
#   scripts/web.sh --build-only         build only
#   scripts/web.sh --screenshot FILE    build, open the page in headless
#                                       Chromium, save the canvas once the first
#                                       frames are shown, press Escape and print
#                                       the page's console output
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    sed -n '2,13s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

MODE=serve
PORT=8000
SCREENSHOT=
while [ $# -gt 0 ]; do
    case "$1" in
        --build-only) MODE=build ;;
        --screenshot)
            [ $# -ge 2 ] || usage
            MODE=screenshot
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
configure_and_build web -- cone-demo
WEB_DIR="$ROOT_DIR/build/web"
echo "Built $WEB_DIR: $(cd "$WEB_DIR" && echo *)"

case "$MODE" in
    build) ;;
    serve) exec node "$ROOT_DIR/tools/web/serve.mjs" "$WEB_DIR" "$PORT" ;;
    screenshot)
        ensure_packages "${BROWSER_PACKAGES[@]}"
        ensure_node_modules
        mkdir -p "$(dirname "$SCREENSHOT")"
        exec node "$ROOT_DIR/tools/web/screenshot.mjs" "$WEB_DIR" "$SCREENSHOT"
        ;;
esac
