#!/usr/bin/env bash
# The Windows build, made here with Debian's mingw-w64 compilers and tested
# under Wine: the modules without OpenGL, cone-mesh.exe and their unit tests
# in build/windows (the demo's sources are compiled there, not linked), then
# cone-mesh.exe's files compared byte for byte with the Linux program's.
#
#   scripts/test-windows.sh [build|test]     both when no argument is given
#
# The Linux cone-mesh is build/bin/cone-mesh, built first when missing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT_DIR"

WINDOWS_DIR=$ROOT_DIR/build/windows
LINUX_CONE_MESH=$ROOT_DIR/build/bin/cone-mesh
# Debian's wine64 package leaves it off PATH.
WINE=/usr/lib/wine/wine64

build() {
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    [ -x "$LINUX_CONE_MESH" ] || configure_and_build release -- cone-mesh
    cmake --preset windows -DCONE_WARNINGS_AS_ERRORS=ON -DCONE_LINUX_CONE_MESH="$LINUX_CONE_MESH"
    cmake --build --preset windows -j "$JOBS"
}

# The tests share one Wine prefix in the build tree. Wine's server and its
# services, when a test starts them, keep that test's output pipe open long
# after it ends, and ctest waits for the pipe: so they are started here, away
# from any pipe (making the prefix on the first run, once rather than by
# every test at once), serve every test, and are stopped at the end. No
# display: the tests are console programs, and a new prefix would otherwise
# open windows of its own.
run_tests() {
    export WINEPREFIX=$WINDOWS_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    unset DISPLAY
    local boot_log=$WINDOWS_DIR/wineboot.log
    # The server starts in the prefix's folder, so that comes first.
    mkdir -p "$WINEPREFIX"
    if ! { /usr/lib/wine/wineserver -p && "$WINE" wineboot --init; } </dev/null >"$boot_log" 2>&1; then
        echo "Wine could not start in $WINEPREFIX:"
        cat "$boot_log"
        /usr/lib/wine/wineserver -k || true
        return 1
    fi
    local status=0
    ctest --preset windows --no-tests=error -j "$JOBS" || status=$?
    /usr/lib/wine/wineserver -k || true
    return "$status"
}

case "${1:-all}" in
    build) build ;;
    test) run_tests ;;
    all) build && run_tests ;;
    *)
        echo "usage: scripts/test-windows.sh [build|test]" >&2
        exit 2
        ;;
esac
