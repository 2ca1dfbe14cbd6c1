#!/usr/bin/env bash
# Builds everything and runs every test: unit, GL (real Mesa driver) and
# end-to-end (the real program under a private X server, driven by xdotool).
# Then the unit and end-to-end tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer, and a short fuzzing run of the BMP and font
# readers (built with clang).
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

failures=()
step() { echo; echo "=== $* ==="; }

step "Release build (warnings are errors)"
configure_and_build release -DCONE_WARNINGS_AS_ERRORS=ON

trap stop_xvfb EXIT
start_xvfb
step "Tests on display $DISPLAY"
(cd "$ROOT_DIR" && ctest --preset release -j "$JOBS") || failures+=("release tests")
stop_xvfb

step "Benchmarks (one short pass each, to show they run)"
for bench in cone_bench bmp_bench mesh_bench; do
    "$ROOT_DIR/build/bin/$bench" --benchmark_min_time=0.01 >/dev/null || failures+=("$bench")
done

step "Sanitizer build"
configure_and_build asan -DCONE_WARNINGS_AS_ERRORS=ON
step "Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
(cd "$ROOT_DIR" && ctest --preset asan-unit -j "$JOBS") || failures+=("sanitizer unit tests")
step "The program itself under the sanitizers (end-to-end tests)"
start_xvfb
(cd "$ROOT_DIR" && ctest --preset asan-e2e) || failures+=("sanitizer end-to-end tests")
stop_xvfb

step "Fuzzing the BMP reader and the font reader, 15 s each"
FUZZ_DIR="$ROOT_DIR/build/fuzz"
if cmake -S "$ROOT_DIR" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCONE_BUILD_FUZZERS=ON -DCONE_BUILD_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$FUZZ_DIR" -j "$JOBS" --target bmp_fuzzer font_fuzzer; then
    for fuzzer in bmp_fuzzer font_fuzzer; do
        "$ROOT_DIR/tests/run_fuzzer.sh" "$FUZZ_DIR/bin/$fuzzer" 15 || failures+=("$fuzzer")
    done
else
    failures+=("fuzzer build")
fi

echo
if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${failures[*]}"
    exit 1
fi
echo "All tests passed."
