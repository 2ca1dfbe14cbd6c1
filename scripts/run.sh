#!/usr/bin/env bash
# Builds and runs the demo from data/ (which holds grid512.bmp).
#   scripts/run.sh [SCREENSHOT.png]
# With a display the program simply runs. Without one (DISPLAY unset) it runs
# under a private Xvfb: once the first frames are shown the window is saved
# as a PNG (build/screenshot.png unless a path is given), Escape is pressed,
# and the program's output and the screenshot's path are printed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${RUNTIME_PACKAGES[@]}"
configure_and_build release -- cone-demo cone-mesh
PROGRAM="$ROOT_DIR/build/bin/cone-demo"

if [ -n "${DISPLAY:-}" ]; then
    cd "$ROOT_DIR/data"
    exec "$PROGRAM"
fi

SCREENSHOT=$(realpath -m "${1:-$ROOT_DIR/build/screenshot.png}")
mkdir -p "$(dirname "$SCREENSHOT")"
LOG=$(mktemp)
PROGRAM_PID=
cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    stop_xvfb
    rm -f "$LOG"
}
trap cleanup EXIT

start_xvfb
(cd "$ROOT_DIR/data" && exec "$PROGRAM") >"$LOG" 2>&1 &
PROGRAM_PID=$!

WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" | head -n 1 || true)
if [ -z "$WINDOW" ]; then
    wait "$PROGRAM_PID" || true
    cat "$LOG"
    echo "The program showed no window." >&2
    exit 1
fi
# A window manager is absent, so the new window takes the focus by itself;
# keys go to the focused window. The frame rate settles after a second.
for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WINDOW" ] && break
    sleep 0.05
done
sleep 1.5
/usr/bin/import -window "$WINDOW" "$SCREENSHOT"

xdotool key Escape
STATUS=0
wait "$PROGRAM_PID" || STATUS=$?
PROGRAM_PID=
cat "$LOG"
echo "Screenshot: $SCREENSHOT"
exit "$STATUS"
