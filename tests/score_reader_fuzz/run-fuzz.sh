#!/bin/sh
# run-fuzz.sh FUZZER CORPUS SEED...: a fresh corpus from the seeds, then five seconds of fuzzing.
set -e
fuzzer=$1
corpus=$2
shift 2
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$@" "$corpus"/
exec "$fuzzer" "$corpus" -max_total_time=5 -rss_limit_mb=2048 -timeout=25 -print_final_stats=1
