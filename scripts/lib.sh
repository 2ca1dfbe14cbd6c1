# Shared by the scripts: Debian packages, configure-and-build, and a
# private X server for running GL programs without a display.
# shellcheck shell=bash

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Parallel jobs of a build or a ctest run: the machine's cores, unless the
# caller gives fewer (scripts/test.sh, whose stages run side by side, gives
# each stage its share).
JOBS=${CONE_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Installs the named Debian packages that are missing: as root with apt-get,
# otherwise by printing the exact command and stopping.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another install running at the same time holds dpkg's lock: wait for it.
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# The npm packages of a folder with a package-lock.json, exactly as the lock
# pins them: tests/js's (three.js's loaders, the glTF validator,
# puppeteer-core) for the tests, tools/web's (pako) for the browser build.
# Installed again only when the lock file is newer than what node_modules
# holds.
JS_DIR="$ROOT_DIR/tests/js"
WEB_TOOLS_DIR="$ROOT_DIR/tools/web"
ensure_npm_folder() {
    local folder=$1 stamp="$1/node_modules/.package-lock.json"
    if [ -f "$stamp" ] && [ "$stamp" -nt "$folder/package-lock.json" ]; then
        return 0
    fi
    echo "Installing the npm packages of ${folder#"$ROOT_DIR"/} (npm ci)"
    (cd "$folder" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
}
ensure_node_modules() {
    ensure_npm_folder "$JS_DIR"
}

# Packages that building and running the program needs (stb_image_write,
# from libstb-dev, is the exporter's PNG encoder for glTF textures; {fmt} and
# fast_float, header-only, write and read the exporter's float text where
# the standard library cannot; zlib deflates its 3MF files; python3-dev, pybind11-dev and python3-numpy
# build the `cone` Python module, whose arrays are numpy's, which a build
# without them leaves out).
RUNTIME_PACKAGES=(g++ cmake make libglfw3-dev libx11-dev python3-glad libfmt-dev libfast-float-dev
    libgl1-mesa-dri xvfb xdotool imagemagick libstb-dev zlib1g-dev python3-dev pybind11-dev python3-numpy)
# Packages that the tests and benchmarks need on top (Open3D, assimp and
# Blender as readers of the exported meshes and, in C++, Open3D as the
# exporter benchmark's rival;
# clang with its runtime libraries, where libFuzzer lives, for the fuzzers;
# glslang, a second compiler of the shaders; pkg-config for the consumer of
# the installed package; man-db, whose man renders the manual pages; acl's
# setfacl and getfacl, and strace, for the file-safety tests; lib3mf, the
# 3MF consortium's library, as the strict reader of the 3MF files and the
# 3MF benchmark's rival).
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libglm-dev python3-open3d assimp-utils libopen3d-dev blender
    clang libclang-rt-14-dev glslang-tools pkgconf man-db acl strace lib3mf-dev)
# The programs users load cone-mesh's files into, which the readers stage
# loads them into (admesh, MeshLab, Blender, PrusaSlicer; xauth for
# xvfb-run, which MeshLab runs under when no display is given).
READER_PACKAGES=(admesh meshlab blender prusa-slicer xauth)
# The browser build (scripts/web.sh): Debian's Emscripten, which works
# offline from its own prebuilt libraries (GLFW included), and Node.js, which
# serves the page, runs the unit tests built with it and installs pako
# (tools/web) for the 3MF files' deflate; GoogleTest's sources
# and the header-only libraries the tests use, for those.
WEB_PACKAGES=(emscripten nodejs cmake make libfmt-dev libfast-float-dev libstb-dev)
WEB_TEST_PACKAGES=(googletest libglm-dev)
# Headless Chromium, with WebGL 2 on its SwiftShader renderer: the browser of
# scripts/web.sh --screenshot and of the browser tests; Firefox ESR, with
# WebGL 2 on Mesa's llvmpipe, the second browser the pages are tested in.
BROWSER_PACKAGES=(chromium firefox-esr)
# The Windows cross-build and its test runs (scripts/test-windows.sh): the
# mingw-w64 compilers, zlib built for them, GoogleTest's sources to build
# for them, and Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64 libz-mingw-w64-dev googletest wine64)
# The Debian packages (scripts/package.sh): dpkg-dev's dpkg-shlibdeps finds
# the programs' dependencies, and lintian checks the packages against
# Debian's policy (scripts/test.sh).
PACKAGE_PACKAGES=(dpkg-dev lintian)

# configure_and_build <preset> [cmake cache options...] [-- targets...]
# Configures only when the build tree has no cache yet or options are given;
# otherwise it only builds, and the build itself configures again when a
# CMakeLists.txt changed, with the tree's own cache. So a tree that
# scripts/test.sh built (warnings as errors, the tests and benchmarks on) is
# built on as it is, and nothing is compiled again for want of a changed
# option.
configure_and_build() {
    local preset=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    targets=("$@")
    local binary_dir
    binary_dir=$(preset_binary_dir "$preset")
    if [ ! -f "$binary_dir/CMakeCache.txt" ] || [ ${#options[@]} -gt 0 ]; then
        (cd "$ROOT_DIR" && cmake --preset "$preset" "${options[@]}" >/dev/null)
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        (cd "$ROOT_DIR" && cmake --build --preset "$preset" -j "$JOBS" --target "${targets[@]}")
    else
        (cd "$ROOT_DIR" && cmake --build --preset "$preset" -j "$JOBS")
    fi
}

# The build tree of a configure preset, from CMakePresets.json.
preset_binary_dir() {
    /usr/bin/python3 - "$ROOT_DIR" "$1" <<'PYTHON'
import json, sys
root, name = sys.argv[1:]
with open(root + "/CMakePresets.json") as f:
    presets = json.load(f)["configurePresets"]
print(next(p for p in presets if p["name"] == name)["binaryDir"].replace("${sourceDir}", root))
PYTHON
}

# Starts a private Xvfb and exports its DISPLAY; stop_xvfb ends it. The
# server picks a free display number itself (-displayfd), so parallel runs
# cannot collide, and -ardelay keeps held synthetic keys from repeating.
XVFB_PID=
start_xvfb() {
    local displayFile
    displayFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ardelay 5000 3>"$displayFile" 2>/dev/null &
    XVFB_PID=$!
    local tries=0
    while [ ! -s "$displayFile" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ $tries -gt 200 ]; then
            echo "Xvfb did not start" >&2
            rm -f "$displayFile"
            exit 1
        fi
        sleep 0.05
        tries=$((tries + 1))
    done
    export DISPLAY=":$(cat "$displayFile")"
    rm -f "$displayFile"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}
