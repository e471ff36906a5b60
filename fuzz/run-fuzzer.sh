#!/bin/sh
# Runs one fuzzer for SECONDS over its seed corpus. New inputs go to a work
# directory under the build, never into the repository's corpus; a crash
# leaves its input there as crash-*.
# usage: run-fuzzer.sh FUZZER CORPUS WORKDIR SECONDS [LIBFUZZER-OPTION...]
set -eu
fuzzer=$1 corpus=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/new"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/new" "$corpus"
