#!/usr/bin/env bash
# Runs one of the project's fuzzers for a fixed time on a fresh corpus.
#
#   tests/run_fuzzer.sh <fuzzer binary> <seconds> [extra libFuzzer options]
#
# The fuzzer writes its own seeds into a new temporary folder first
# (CONE_FUZZ_SEEDS, see tests/support/FuzzSeeds.h), so runs never grow the
# repository's files; the folder is removed afterwards. A crashing input is
# saved in the current directory (<fuzzer>-crash-*, libFuzzer's naming) and
# the script exits non-zero. The options beside the binary (<fuzzer>.options,
# one a line: a dictionary, a length limit) come before those given here.
# With -jobs=N, each job's log is fuzz-<n>.log in the current directory.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <fuzzer binary> <seconds> [libFuzzer options]" >&2
    exit 2
fi
fuzzer=$1
seconds=$2
shift 2
name=$(basename "$fuzzer")

corpus=$(mktemp -d "${TMPDIR:-/tmp}/$name-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
if ! CONE_FUZZ_SEEDS="$corpus" "$fuzzer" >/dev/null 2>&1; then
    echo "$name could not write its seeds" >&2
    exit 1
fi
echo "Fuzzing $name for $seconds s from $(find "$corpus" -type f | wc -l) seeds"

options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="./$name-")
if [ -f "$fuzzer.options" ]; then
    while IFS= read -r option; do
        [ -n "$option" ] && options+=("$option")
    done <"$fuzzer.options"
fi

status=0
"$fuzzer" "${options[@]}" "$@" "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "$name failed with status $status" >&2
fi
exit "$status"
