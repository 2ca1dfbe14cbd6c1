#!/usr/bin/env bash
# Runs the BMP fuzzer for a fixed time on a fresh copy of the seed corpus.
#
#   tests/image/run_fuzzer.sh <fuzzer binary> <seconds> [extra libFuzzer options]
#
# The seeds (every file under tests/data/bmpsuite) are copied into a new
# temporary folder, so runs never grow the repository's corpus; the folder is
# removed afterwards. A crashing input is saved in the current directory
# (bmp_fuzzer-crash-*, libFuzzer's naming) and the script exits non-zero.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <fuzzer binary> <seconds> [libFuzzer options]" >&2
    exit 2
fi
fuzzer=$1
seconds=$2
shift 2

seeds="$(cd "$(dirname "$0")/../data/bmpsuite" && pwd)"
corpus=$(mktemp -d "${TMPDIR:-/tmp}/bmp-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
find "$seeds" -type f -name '*.bmp' -exec cp {} "$corpus/" \;
echo "Fuzzing $fuzzer for $seconds s from $(find "$corpus" -type f | wc -l) seeds"

status=0
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=./bmp_fuzzer- \
    "$@" "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "bmp_fuzzer failed with status $status" >&2
fi
exit "$status"
