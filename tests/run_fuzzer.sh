#!/usr/bin/env bash
# Runs one of the project's fuzzers for a fixed time on a fresh corpus.
#
#   tests/run_fuzzer.sh <fuzzer binary> <seconds> [extra libFuzzer options]
#
# The fuzzer writes its own seeds into a new temporary folder first
# (CONE_FUZZ_SEEDS, see tests/support/FuzzSeeds.h), so runs never grow the
# repository's files; the folder is removed afterwards. Everything libFuzzer
# leaves behind goes to fuzz-out/<fuzzer>/ in the binary's build tree
# (build/fuzz/fuzz-out/bmp_fuzzer/ for build/fuzz/bin/bmp_fuzzer), never to
# the current directory: a crashing input as crash-* (and leak-*, timeout-*,
# oom-*), then the script exits non-zero; with -jobs=N each job's log as
# fuzz-<n>.log. The fuzzer runs in that folder; relative paths given here are
# taken from the current directory all the same. The options beside the
# binary (<fuzzer>.options, one a line: a dictionary, a length limit) come
# before those given here.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <fuzzer binary> <seconds> [libFuzzer options]" >&2
    exit 2
fi
fuzzer=$(realpath "$1")
seconds=$2
shift 2
name=$(basename "$fuzzer")
out="$(dirname "$(dirname "$fuzzer")")/fuzz-out/$name"
mkdir -p "$out"

corpus=$(mktemp -d "${TMPDIR:-/tmp}/$name-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
if ! CONE_FUZZ_SEEDS="$corpus" "$fuzzer" >/dev/null 2>&1; then
    echo "$name could not write its seeds" >&2
    exit 1
fi
echo "Fuzzing $name for $seconds s from $(find "$corpus" -type f | wc -l) seeds; output in $out"

options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/")
if [ -f "$fuzzer.options" ]; then
    while IFS= read -r option; do
        [ -n "$option" ] && options+=("$option")
    done <"$fuzzer.options"
fi
# Corpus folders and -option=path values that name existing files, made
# absolute before the fuzzer changes folder.
for argument in "$@"; do
    if [[ "$argument" == -*=* ]]; then
        value=${argument#*=}
        [ -e "$value" ] && argument="${argument%%=*}=$(realpath "$value")"
    elif [ -e "$argument" ]; then
        argument=$(realpath "$argument")
    fi
    options+=("$argument")
done

status=0
(cd "$out" && exec "$fuzzer" "${options[@]}" "$corpus") || status=$?
if [ "$status" -ne 0 ]; then
    echo "$name failed with status $status; its output is in $out" >&2
fi
exit "$status"
