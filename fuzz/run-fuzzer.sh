#!/bin/sh
# Runs one fuzzer for SECONDS over its seed corpus. New inputs go to a work
# directory under the build, never into the repository's corpus; a failing
# input is left there as crash-*, leak-*, oom-* or timeout-*.
# usage: run-fuzzer.sh FUZZER CORPUS WORKDIR SECONDS [LIBFUZZER-OPTION...]
# With -ignore_ooms=1 or -ignore_timeouts=1 among the options (fork mode),
# inputs that ran out of memory or time are reported but do not fail the run.
set -u
fuzzer=$1 corpus=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/new"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/new" "$corpus"
status=$?
[ "$status" -eq 0 ] && exit 0
ignored=""
case " $* " in *" -ignore_ooms=1 "*) ignored="$ignored oom" ;; esac
case " $* " in *" -ignore_timeouts=1 "*) ignored="$ignored timeout" ;; esac
for artifact in "$work"/*-*; do
  [ -e "$artifact" ] || continue
  kind=$(basename "$artifact" | sed 's/-.*//')
  case " $ignored " in
    *" $kind "*) echo "passed over ($kind): $artifact" ;;
    *) echo "fault found: $artifact"; exit "$status" ;;
  esac
done
# Only inputs of the kinds passed over: not a fault of this project.
[ -n "$ignored" ] && ls "$work"/*-* >/dev/null 2>&1 && exit 0
exit "$status"
