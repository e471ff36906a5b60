#!/bin/sh
# Runs every fuzzer of a build made with ASE_FUZZERS for SECONDS each and
# prints how many inputs each executed. Fails when any fuzzer finds a fault;
# its input is then in BUILD/fuzz/work-NAME/crash-*.
# usage: fuzz-all.sh BUILD SECONDS
set -u
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
summary=""
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  log="$build/fuzz/$name.log"
  echo "fuzzing $name for $seconds s (log: $log)"
  options=""
  [ -f "$here/options/$name" ] && options=$(grep '^-' "$here/options/$name")
  # shellcheck disable=SC2086 # the options are separate words
  if sh "$here/run-fuzzer.sh" "$fuzzer" "$here/corpus/$name" "$build/fuzz/work-$name" \
    "$seconds" $options >"$log" 2>&1; then
    result=ok
  else
    result=FAULT
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  extra=""
  if [ -z "$runs" ]; then
    # Fork mode: the parent's last progress line counts every job's inputs.
    last=$(grep -E '^#[0-9]+: ' "$log" | tail -1)
    runs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    extra=" (out of memory/time/crashed: $(echo "$last" | sed -n 's/.*oom\/timeout\/crash: \([0-9/]*\).*/\1/p'))"
  fi
  passed=$(grep -c '^passed over ' "$log")
  [ "$passed" -gt 0 ] && extra="$extra, $passed inputs passed over (see the log)"
  summary="$summary$name: ${runs:-?} executions$extra, $result\n"
done
printf "%b" "$summary"
exit $status
