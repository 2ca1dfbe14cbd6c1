#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the release build
# with warnings as errors; the unit tests (without a display), the GL tests
# (real Mesa driver) and the end-to-end tests (the real programs, the demo
# driven by xdotool) under one private Xvfb; cone-mesh's files loaded into
# the programs users load them into (admesh, MeshLab, Open3D, three.js,
# Blender); one short pass of each
# benchmark; the Windows cross-build and its tests under Wine
# (scripts/test-windows.sh); the browser build (Emscripten), its unit tests
# and cone-mesh.js under Node.js, and the page in headless Chromium against
# the desktop program (tests/web), the mesh page against cone-mesh
# (tests/studio); the unit and end-to-end tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer; a short fuzzing run of the
# BMP and font readers (built with clang).
#
# Each stage prints one line, its result and its time; what it says goes to
# build/logs/<stage>.log, whose last lines are printed only when it fails.
# A failed stage stops only the stages that need it (stage --after). The run
# ends with a summary and exits non-zero if any stage failed.
#
# A stage is one call: stage [--after STAGE]... NAME COMMAND [ARGS...]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT_DIR"

LOG_DIR="$ROOT_DIR/build/logs"
FUZZ_DIR="$ROOT_DIR/build/fuzz"
# Lines of a failed stage's log shown on the terminal.
TAIL_LINES=40

rm -rf "$LOG_DIR"
mkdir -p "$LOG_DIR"

milliseconds() { echo $(($(date +%s%N) / 1000000)); }
RUN_START=$(milliseconds)

# "12.3 s", or "3 min 12 s" from a minute on.
format_duration() {
    local ms=$1
    if [ "$ms" -ge 60000 ]; then
        echo "$((ms / 60000)) min $((ms % 60000 / 1000)) s"
    else
        echo "$((ms / 1000)).$((ms % 1000 / 100)) s"
    fi
}

declare -A STAGE_RESULT=()
STAGES=()

# stage [--after STAGE]... NAME COMMAND [ARGS...]
# Runs COMMAND with its output in build/logs/<name>.log (STAGE_LOG names it
# for the command) and prints one line:
# the result and the time taken. When a stage named by --after did not pass,
# the stage is skipped. The result is kept for --after and the summary.
stage() {
    local after=() needed
    while [ "$1" = "--after" ]; do
        after+=("$2")
        shift 2
    done
    local name=$1
    shift
    local slug
    slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-')
    local log="$LOG_DIR/${slug%-}.log"
    STAGES+=("$name")
    printf '%-28s ' "$name"
    for needed in "${after[@]}"; do
        if [ "${STAGE_RESULT[$needed]:-}" != passed ]; then
            STAGE_RESULT[$name]=skipped
            echo "skipped ($needed did not pass)"
            return 0
        fi
    done

    local start status=0
    start=$(milliseconds)
    # In the background rather than in a subshell tested with ||, so that
    # set -e still holds inside the stage's own functions.
    (STAGE_LOG=$log "$@") >"$log" 2>&1 </dev/null &
    wait $! || status=$?
    local took
    took=$(format_duration $(($(milliseconds) - start)))
    if [ "$status" -eq 0 ]; then
        STAGE_RESULT[$name]=passed
        printf '%-8s %10s\n' ok "$took"
        return 0
    fi
    STAGE_RESULT[$name]=failed
    printf '%-8s %10s   exit status %d, see %s\n' FAILED "$took" "$status" "${log#"$ROOT_DIR"/}"
    echo "    --- last $TAIL_LINES lines of ${log#"$ROOT_DIR"/} ---"
    tail -n "$TAIL_LINES" "$log" | sed 's/^/    /'
    echo "    ---"
}

# Prints the summary and exits: 0 when every stage passed.
finish() {
    local name failed=() skipped=() total
    for name in "${STAGES[@]}"; do
        case "${STAGE_RESULT[$name]}" in
            failed) failed+=("$name") ;;
            skipped) skipped+=("$name") ;;
        esac
    done
    total=$(format_duration $(($(milliseconds) - RUN_START)))
    echo
    echo "${#STAGES[@]} stages in $total: $((${#STAGES[@]} - ${#failed[@]} - ${#skipped[@]})) passed," \
        "${#failed[@]} failed, ${#skipped[@]} skipped. Logs: ${LOG_DIR#"$ROOT_DIR"/}/"
    if [ ${#failed[@]} -gt 0 ] || [ ${#skipped[@]} -gt 0 ]; then
        local list
        list=$(printf ', %s' "${failed[@]}")
        echo "FAILED: ${list#, }"
        if [ ${#skipped[@]} -gt 0 ]; then
            list=$(printf ', %s' "${skipped[@]}")
            echo "Not run: ${list#, }"
        fi
        exit 1
    fi
    echo "All tests passed."
    exit 0
}

# ctest with the given options. This script provides the X server that the
# GL and end-to-end tests need, so a test that reports itself skipped is a
# failure here, as is a filter that selects no test.
run_ctest() {
    local output status=0
    output=$(ctest --no-tests=error -j "$JOBS" "$@" 2>&1) || status=$?
    printf '%s\n' "$output"
    if grep -q '\*\*\*Skipped' <<<"$output"; then
        echo "Skipped tests count as failures in this run (their reasons:" \
            "build*/Testing/Temporary/LastTest.log):"
        grep '\*\*\*Skipped' <<<"$output"
        return 1
    fi
    return "$status"
}

# The unit tests need no display and are run without one, to keep it so.
run_ctest_without_display() {
    (
        unset DISPLAY
        run_ctest "$@"
    )
}

run_benchmarks() {
    local bench status=0
    for bench in cone_bench bmp_bench mesh_bench io_bench; do
        echo "=== $bench"
        "$ROOT_DIR/build/bin/$bench" --benchmark_min_time=0.01 || {
            echo "$bench failed"
            status=1
        }
    done
    return "$status"
}

# cmake --build with the given options. Parallel jobs bury a compiler's
# error under the lines of the jobs beside it, so on failure the errors are
# repeated at the end of the log, where a failed stage's tail shows them.
build_tree() {
    cmake --build "$@" -j "$JOBS" && return 0
    local errors
    errors=$(grep -E -A3 ': (fatal )?error:|undefined reference|^CMake Error' "$STAGE_LOG" |
        head -n $((TAIL_LINES - 5)) || true)
    echo "=== The errors above, repeated"
    printf '%s\n' "$errors"
    return 1
}

build_sanitizer_tree() {
    cmake --preset asan -DCONE_WARNINGS_AS_ERRORS=ON
    build_tree --preset asan
}

build_fuzzers() {
    cmake -S "$ROOT_DIR" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DBUILD_TESTING=ON -DCONE_BUILD_FUZZERS=ON -DCONE_BUILD_BENCHMARKS=OFF
    build_tree "$FUZZ_DIR" --target bmp_fuzzer font_fuzzer
}

# 15 s each; tests/run_fuzzer.sh runs either for longer. A crashing input
# lands in build/fuzz/fuzz-out/<fuzzer>/.
run_fuzzers() {
    local fuzzer status=0
    for fuzzer in bmp_fuzzer font_fuzzer; do
        "$ROOT_DIR/tests/run_fuzzer.sh" "$FUZZ_DIR/bin/$fuzzer" 15 || status=1
    done
    return "$status"
}

# The browser build, with warnings as errors and its tests (off by default
# there too, so a fresh tree would have none to run); its cone-mesh.js is
# compared with the Linux cone-mesh just built.
build_web_tree() {
    cmake --preset web -DCONE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON \
        -DCONE_LINUX_CONE_MESH="$ROOT_DIR/build/bin/cone-mesh"
    build_tree --preset web
}

# node's test runner over tests/FOLDER with the given environment
# (NAME=VALUE ...). A skipped test is a failure here, as in run_ctest.
run_node_tests() {
    local folder=$1 output status=0
    shift
    output=$(env "$@" node --test --test-reporter=spec "$ROOT_DIR/tests/$folder/" 2>&1) ||
        status=$?
    printf '%s\n' "$output"
    if grep -Eq '^ℹ skipped [1-9]' <<<"$output"; then
        echo "Skipped tests count as failures in this run."
        return 1
    fi
    return "$status"
}

# The demo's page (tests/web), under this script's X server: the desktop
# program is what the page is compared with.
run_browser_tests() {
    run_node_tests web CONE_WEB_DIR="$ROOT_DIR/build/web" CONE_DEMO="$ROOT_DIR/build/bin/cone-demo" \
        CONE_SCREENSHOT_DIR="$ROOT_DIR/build/Testing/web-screenshots"
}

# The mesh page (tests/studio): its downloads against the Linux cone-mesh of
# this run, in headless Chromium.
run_studio_tests() {
    run_node_tests studio CONE_WEB_DIR="$ROOT_DIR/build/web" CONE_MESH="$ROOT_DIR/build/bin/cone-mesh"
}

install_packages() {
    ensure_packages "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${READER_PACKAGES[@]}" \
        "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" \
        "${BROWSER_PACKAGES[@]}"
    ensure_node_modules
}

stage "packages" install_packages
[ "${STAGE_RESULT[packages]}" = passed ] || finish

trap stop_xvfb EXIT
start_xvfb

# The release tree is the one scripts/run.sh builds: its preset turns
# warnings as errors off again, so a warning never stops the demo from running.
stage "configure" cmake --preset release -DCONE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON \
    -DCONE_BUILD_BENCHMARKS=ON
stage --after configure "build" build_tree --preset release
stage --after build "unit tests" run_ctest_without_display --preset release -L '^unit$'
stage --after build "GL tests" run_ctest --preset release -L '^gl$'
# Everything else, so that a test with a new label still runs somewhere.
stage --after build "end-to-end tests" run_ctest --preset release -LE '^(unit|gl|readers)$'
# cone-mesh's files in admesh, MeshLab, Open3D, three.js and Blender.
stage --after build "mesh readers" run_ctest --preset release -L '^readers$'
stage --after build "benchmarks smoke" run_benchmarks
# The Windows build compares cone-mesh.exe with the Linux cone-mesh just built.
stage --after build "Windows cross-build" scripts/test-windows.sh build
stage --after "Windows cross-build" "Windows tests under Wine" scripts/test-windows.sh test

# The page compares itself with the desktop program and cone-mesh.js with
# cone-mesh, both from the release build.
stage --after build "web build" build_web_tree
stage --after "web build" "web tests under Node.js" run_ctest --preset web
stage --after "web build" "browser tests" run_browser_tests
stage --after "web build" "mesh page tests" run_studio_tests

stage "sanitizer build" build_sanitizer_tree
stage --after "sanitizer build" "sanitizer unit tests" \
    run_ctest_without_display --preset asan-unit
stage --after "sanitizer build" "sanitizer end-to-end tests" run_ctest --preset asan-e2e

stage "fuzzer build" build_fuzzers
stage --after "fuzzer build" "fuzzing" run_fuzzers

finish
