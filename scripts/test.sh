#!/usr/bin/env bash
# Builds everything and runs every test, in stages: the release build
# with warnings as errors; the unit tests (without a display), the GL tests
# (real Mesa driver) and the end-to-end tests (the real programs, the demo
# driven by xdotool); cone-mesh's files loaded into the programs users load
# them into (admesh, MeshLab, Open3D, three.js, Blender, PrusaSlicer); one
# short pass of each benchmark; the Windows cross-build and its tests under Wine
# (scripts/test-windows.sh); the browser build (Emscripten), its unit tests
# and cone-mesh.js under Node.js, and the page in headless Chromium against
# the desktop program (tests/web), the mesh page against cone-mesh
# (tests/studio), the npm package in Node.js, tsc and the browsers
# (tests/npm); the unit and end-to-end tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer; a short fuzzing run of the
# BMP and font readers (built with clang); the Debian packages
# (scripts/package.sh), installed and used in a throw-away root and checked
# by lintian.
#
# Stages run side by side as soon as the stages they need (stage --after)
# have passed; a failed stage stops only the stages that need it. Each
# stage's output goes to build/logs/<stage>.log, and each prints one line,
# its result and its time, in the order the stages are declared below,
# whenever they finish; a failed stage's line is followed by its log's last
# lines. The run ends with a summary, the wall time beside the sum of the
# stages' times, and exits non-zero if any stage failed.
#
# Stages that run together must not share what one of them changes: no two
# build the same tree, each stage that needs an X server has one of its own
# (--display: the end-to-end tests move the pointer and take the focus), and
# each runs its builds and ctest with its share of the processors (--share).
#
# A stage is one call, before run_stages:
#   stage [--after STAGE]... [--display] [--share N] NAME COMMAND [ARGS...]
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

STAGES=()
# By stage name: the stages it needs (one a line), whether it has an X
# server of its own, its share of the processors, its command (quoted for
# eval), its log; then, as it runs, its process, its start and its time in
# milliseconds, and its result: passed, failed or skipped.
declare -A STAGE_AFTER=() STAGE_DISPLAY=() STAGE_SHARE=() STAGE_COMMAND=() STAGE_LOG_FILE=()
declare -A STAGE_PID=() STAGE_START=() STAGE_MS=() STAGE_RESULT=() STAGE_NOTE=()

# stage [--after STAGE]... [--display] [--share N] NAME COMMAND [ARGS...]
# Declares a stage: COMMAND runs with its output in build/logs/<name>.log
# (STAGE_LOG names it for the command) once every stage named by --after
# has passed, and is skipped when one of them did not. --display gives it
# a private Xvfb (DISPLAY); without it DISPLAY is unset. --share N gives
# its builds and ctest runs (CONE_JOBS, JOBS) one Nth of the processors.
stage() {
    local after="" display="" share=1
    while [ $# -gt 0 ]; do
        case "$1" in
            --after)
                # Declared before: so each pass of run_stages settles every
                # stage whose needs are settled, and a misspelt name stops here.
                if [ -z "${STAGE_LOG_FILE[$2]:-}" ]; then
                    echo "stage --after '$2': no such stage declared before" >&2
                    exit 2
                fi
                after+="$2"$'\n'
                shift 2
                ;;
            --display)
                display=1
                shift
                ;;
            --share)
                share=$2
                shift 2
                ;;
            *) break ;;
        esac
    done
    local name=$1
    shift
    local slug
    slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-')
    STAGES+=("$name")
    STAGE_AFTER[$name]=$after
    STAGE_DISPLAY[$name]=$display
    STAGE_SHARE[$name]=$share
    STAGE_COMMAND[$name]=$(printf '%q ' "$@")
    STAGE_LOG_FILE[$name]="$LOG_DIR/${slug%-}.log"
}

# Starts a declared stage in the background. In the background rather than
# in a subshell tested with ||, so that set -e still holds inside the
# stage's own functions; in a process group of its own (set -m), so that
# stop_stages ends all that it started, its X server with it.
start_stage() {
    local name=$1
    local jobs=$((JOBS / STAGE_SHARE[$name]))
    [ "$jobs" -ge 1 ] || jobs=1
    set -m
    (
        export CONE_JOBS=$jobs STAGE_LOG=${STAGE_LOG_FILE[$name]}
        JOBS=$jobs
        unset DISPLAY
        if [ -n "${STAGE_DISPLAY[$name]}" ]; then
            trap stop_xvfb EXIT
            start_xvfb
        fi
        eval "${STAGE_COMMAND[$name]}"
    ) >"${STAGE_LOG_FILE[$name]}" 2>&1 </dev/null &
    STAGE_PID[$name]=$!
    set +m
    STAGE_START[$name]=$(milliseconds)
}

# The stages still running, ended with everything they started: on an
# interrupt, or when this script stops on an error of its own. (A
# background job of a script ignores the terminal's Ctrl-C.)
stop_stages() {
    local pid
    for pid in "${STAGE_PID[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
}
trap stop_stages EXIT
trap 'echo; echo "Interrupted: the running stages are stopped."; exit 130' INT TERM

# blocking_stage NAME: the first stage that NAME needs and that did not
# pass; "" when all passed; status 1 while one it needs has not finished.
blocking_stage() {
    local name=$1 needed
    while IFS= read -r needed; do
        [ -n "$needed" ] || continue
        case "${STAGE_RESULT[$needed]:-}" in
            passed) ;;
            failed | skipped)
                echo "$needed"
                return 0
                ;;
            *) return 1 ;;
        esac
    done <<<"${STAGE_AFTER[$name]}"
    return 0
}

# The line of a finished stage, and a failed one's last lines of its log.
print_stage() {
    local name=$1 log=${STAGE_LOG_FILE[$1]}
    printf '%-28s ' "$name"
    case "${STAGE_RESULT[$name]}" in
        skipped) echo "skipped (${STAGE_NOTE[$name]} did not pass)" ;;
        passed) printf '%-8s %10s\n' ok "$(format_duration "${STAGE_MS[$name]}")" ;;
        failed)
            printf '%-8s %10s   exit status %d, see %s\n' FAILED \
                "$(format_duration "${STAGE_MS[$name]}")" "${STAGE_NOTE[$name]}" "${log#"$ROOT_DIR"/}"
            echo "    --- last $TAIL_LINES lines of ${log#"$ROOT_DIR"/} ---"
            tail -n "$TAIL_LINES" "$log" | sed 's/^/    /'
            echo "    ---"
            ;;
    esac
}

# Runs the stages declared so far, each as soon as those it needs have
# passed, and prints their lines in the declared order.
PRINTED=0
run_stages() {
    local name running=0 status pid blocker
    while [ "$PRINTED" -lt ${#STAGES[@]} ]; do
        for name in "${STAGES[@]}"; do
            if [ -n "${STAGE_RESULT[$name]:-}" ] || [ -n "${STAGE_PID[$name]:-}" ]; then
                continue
            fi
            blocker=$(blocking_stage "$name") || continue
            if [ -n "$blocker" ]; then
                STAGE_RESULT[$name]=skipped
                STAGE_NOTE[$name]=$blocker
            else
                start_stage "$name"
                running=$((running + 1))
            fi
        done
        while [ "$PRINTED" -lt ${#STAGES[@]} ] && [ -n "${STAGE_RESULT[${STAGES[$PRINTED]}]:-}" ]; do
            print_stage "${STAGES[$PRINTED]}"
            PRINTED=$((PRINTED + 1))
        done
        [ "$running" -gt 0 ] || continue
        status=0
        wait -n -p pid "${STAGE_PID[@]}" || status=$?
        for name in "${!STAGE_PID[@]}"; do
            [ "${STAGE_PID[$name]}" = "$pid" ] || continue
            STAGE_MS[$name]=$(($(milliseconds) - STAGE_START[$name]))
            if [ "$status" -eq 0 ]; then
                STAGE_RESULT[$name]=passed
            else
                STAGE_RESULT[$name]=failed
                STAGE_NOTE[$name]=$status
            fi
            unset "STAGE_PID[$name]"
            running=$((running - 1))
        done
    done
}

# Prints the summary and exits: 0 when every stage passed.
finish() {
    local name failed=() skipped=() total sum=0
    for name in "${STAGES[@]}"; do
        case "${STAGE_RESULT[$name]}" in
            failed) failed+=("$name") ;;
            skipped) skipped+=("$name") ;;
        esac
        sum=$((sum + ${STAGE_MS[$name]:-0}))
    done
    total=$(format_duration $(($(milliseconds) - RUN_START)))
    echo
    echo "${#STAGES[@]} stages in $total (the stages' times add up to $(format_duration "$sum")):" \
        "$((${#STAGES[@]} - ${#failed[@]} - ${#skipped[@]})) passed," \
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
# failure here, as is a filter that selects no test. Each test's output,
# skipped ones' reasons included, is kept beside the stage's log as JUnit
# XML (the tree's Testing/Temporary/LastTest.log is shared by the stages
# that test the same tree at once).
run_ctest() {
    local output status=0 junit=${STAGE_LOG%.log}.junit.xml
    output=$(ctest --no-tests=error -j "$JOBS" --output-junit "$junit" "$@" 2>&1) || status=$?
    printf '%s\n' "$output"
    if grep -q '\*\*\*Skipped' <<<"$output"; then
        echo "Skipped tests count as failures in this run (their reasons:" \
            "${junit#"$ROOT_DIR"/}):"
        grep '\*\*\*Skipped' <<<"$output"
        return 1
    fi
    return "$status"
}

run_benchmarks() {
    local bench status=0
    for bench in cone_bench bmp_bench mesh_bench threemf_bench io_bench; do
        echo "=== $bench"
        "$ROOT_DIR/build/bin/$bench" --benchmark_min_time=0.01 || {
            echo "$bench failed"
            status=1
        }
    done
    # The Python module's against numpy and Open3D, one repetition each.
    echo "=== bench/python/cone_bench.py"
    PYTHONPATH="$ROOT_DIR/build/python" /usr/bin/python3 "$ROOT_DIR/bench/python/cone_bench.py" \
        --repetitions 1 || {
        echo "bench/python/cone_bench.py failed"
        status=1
    }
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

# The demo's page (tests/web), under the stage's X server: the desktop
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

# The npm package (tests/npm): in Node.js against the Linux cone-mesh of
# this run, its types under tsc, its examples in headless Chromium and
# Firefox ESR (the Vite example's packages installed from its lock).
run_npm_tests() {
    run_node_tests npm CONE_NPM_DIR="$ROOT_DIR/build/npm" CONE_MESH="$ROOT_DIR/build/bin/cone-mesh"
}

# The Debian packages (scripts/package.sh, their own tree build/deb),
# installed by dpkg into a throw-away root and used there, and lintian.
test_debian_packages() {
    scripts/package.sh
    (cd "$ROOT_DIR/tests/package" &&
        CONE_PACKAGE_DIR="$ROOT_DIR/build/packages" CONE_SOURCE_DIR="$ROOT_DIR" \
            CONE_VERSION="$(sed -n 's/^project(ConeDemo VERSION \([0-9.]*\).*/\1/p' "$ROOT_DIR/CMakeLists.txt")" \
            PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m unittest -v test_debian)
}

# scripts/run.sh (the demo under a private Xvfb, a screenshot) and
# scripts/web.sh --build-only, after the builds above: they build the same
# trees, whose options they leave alone, so they compile and link nothing.
run_scripts_without_rebuild() {
    local output status=0
    output=$("$ROOT_DIR/scripts/run.sh" "$ROOT_DIR/build/Testing/run-screenshot.png" 2>&1 &&
        "$ROOT_DIR/scripts/web.sh" --build-only 2>&1) || status=$?
    printf '%s\n' "$output"
    [ "$status" -eq 0 ] || return "$status"
    if grep -E '^\[ *[0-9]+%\] (Building|Linking)|Re-running CMake' <<<"$output"; then
        echo "run.sh or web.sh built the above again after this run's builds."
        return 1
    fi
}

install_packages() {
    ensure_packages "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${READER_PACKAGES[@]}" \
        "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" \
        "${BROWSER_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    ensure_node_modules
    ensure_npm_folder "$WEB_TOOLS_DIR"
}

# Every other stage needs the packages, and starts once they are installed.
stage "packages" install_packages
run_stages
[ "${STAGE_RESULT[packages]}" = passed ] || finish

# The shares: the release build has half the processors; the browser and
# sanitizer builds beside it, the longest (the sanitizer build and its tests
# take longest of all), a third each; the short fuzzer and package builds a
# quarter. The test stages that follow have a third or a quarter, as most of
# their time goes to programs that use one or two processors each.
stage --share 2 "configure" cmake --preset release -DCONE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON \
    -DCONE_BUILD_BENCHMARKS=ON
stage --after configure --share 2 "build" build_tree --preset release
stage --after build --share 4 "unit tests" run_ctest --preset release -L '^unit$'
stage --after build --display --share 4 "GL tests" run_ctest --preset release -L '^gl$'
# Everything else, so that a test with a new label still runs somewhere.
stage --after build --display --share 4 "end-to-end tests" \
    run_ctest --preset release -LE '^(unit|gl|readers)$'
# cone-mesh's files in admesh, MeshLab, Open3D, three.js, Blender and PrusaSlicer.
stage --after build --display --share 4 "mesh readers" run_ctest --preset release -L '^readers$'
# Alone on the processors it measures nothing; it shows that each runs.
stage --after build "benchmarks smoke" run_benchmarks
# The Windows build compares cone-mesh.exe with the Linux cone-mesh just built.
stage --after build --share 4 "Windows cross-build" scripts/test-windows.sh build
stage --after "Windows cross-build" --share 4 "Windows tests under Wine" scripts/test-windows.sh test

# The browser build needs nothing of the release build; its tests compare
# the page with the desktop program and cone-mesh.js with cone-mesh, both
# from the release build.
stage --share 3 "web build" build_web_tree
stage --after "web build" --after build --share 3 "web tests under Node.js" run_ctest --preset web
stage --after "web build" --after build --display --share 4 "browser tests" run_browser_tests
stage --after "web build" --after build --share 4 "mesh page tests" run_studio_tests
stage --after "web build" --after build --share 4 "npm package tests" run_npm_tests

stage --after build --after "web build" --share 4 "run.sh and web.sh" run_scripts_without_rebuild

stage --share 3 "sanitizer build" build_sanitizer_tree
stage --after "sanitizer build" --share 4 "sanitizer unit tests" run_ctest --preset asan-unit
stage --after "sanitizer build" --display --share 4 "sanitizer end-to-end tests" \
    run_ctest --preset asan-e2e

stage --share 4 "fuzzer build" build_fuzzers
stage --after "fuzzer build" "fuzzing" run_fuzzers

stage --share 4 "Debian packages" test_debian_packages

run_stages
finish
