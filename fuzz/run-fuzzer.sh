#!/bin/sh
# Runs one fuzzer for SECONDS over its seed corpus. New inputs go to a work
# directory under the build, never into the repository's corpus; a failing
# input is left there as crash-*, leak-*, oom-* or timeout-*.
# usage: run-fuzzer.sh FUZZER CORPUS WORKDIR SECONDS [OPTION...]
# The options are libFuzzer's, and one of this script's own:
#   --pass-over-library-crashes
#       a crash while the import library's code runs is passed over: the
#       fuzzer marks its phases as the command's child does
#       (cli/ChildPhase.h) in a file it is given when a crashing input runs
#       again alone (harness/PhaseFile.h), and the phase marked last there
#       says whose crash it was, as it does for the command
#
# With -ignore_ooms=1 or -ignore_timeouts=1 among the options (fork mode),
# inputs that ran out of memory or time are reported but do not fail the run.
# An allocation the sanitizer's allocator cannot serve (a file claiming
# billions of elements, more than the machine's memory) ends the process as
# a crash, not as the fuzzer's out-of-memory: each crash-* input is therefore
# run again alone, and one whose report is an out-of-memory counts as one.
# On a fault, the report's main lines and the input itself are printed last.
set -u
fuzzer=$1 corpus=$2 work=$3 seconds=$4
shift 4
library=0
for arg do
  shift
  case "$arg" in
    --pass-over-library-crashes) library=1 ;;
    *) set -- "$@" "$arg" ;;
  esac
done
limits="-timeout=10 -rss_limit_mb=2048"
# -detect_leaks=0 stops the fuzzer's own check after each input; the
# sanitizer's check at the end of each process (each job, in fork mode) goes
# off too.
case " $* " in
  *" -detect_leaks=0 "*)
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    export ASAN_OPTIONS
    ;;
esac
rm -rf "$work"
mkdir -p "$work/new"
# shellcheck disable=SC2086 # the limits are separate words
"$fuzzer" -max_total_time="$seconds" $limits -max_len=8192 -print_funcs=0 \
  -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/new" "$corpus"
status=$?

ignored=""
case " $* " in *" -ignore_ooms=1 "*) ignored="$ignored oom" ;; esac
case " $* " in *" -ignore_timeouts=1 "*) ignored="$ignored timeout" ;; esac
[ "$library" -eq 1 ] && ignored="$ignored library"

# The phase the target marked last in file $1 (cli/ChildPhase.h: 0 this
# project's code, 1 the import library's, 2 the import's conversion); 0
# where it marked none.
last_phase() {
  phase=$(od -An -tu4 -N4 "$1" 2>/dev/null | tr -d ' ')
  echo "${phase:-0}"
}

# The kind of fault input $1 shows when run alone: oom, timeout, library
# (a crash while the library's code ran), none (it passes) or crash. Its
# report goes to $2, the phase it marked to $2.phase.
replay_kind() {
  log=$2
  rm -f "$log.phase"
  # shellcheck disable=SC2086
  ASE_FUZZ_PHASE_FILE="$log.phase" "$fuzzer" $limits "$1" >"$log" 2>&1 && { echo none; return; }
  if grep -Eq '^SUMMARY: (AddressSanitizer: (out-of-memory|allocation-size-too-big|rss-limit-exceeded)|libFuzzer: out-of-memory)' "$log"; then
    echo oom
  elif grep -q '^SUMMARY: libFuzzer: timeout' "$log"; then
    echo timeout
  elif [ "$(last_phase "$log.phase")" -eq 1 ]; then
    echo library
  else
    echo crash
  fi
}

# The first fault is told in full; the others by their input's name.
report_fault() {
  artifact=$1 log=$2
  echo "fault found: $artifact"
  [ "$faults" -gt 0 ] && return
  if [ -f "$log" ]; then
    echo "its report:"
    grep -E 'ERROR:|SUMMARY:|runtime error:|^ *#[0-9]+ |^(no model|malformed export|the line writer)' "$log" | head -n 30
  fi
  if [ "$(wc -c <"$artifact")" -le 4096 ]; then
    echo "the input, in base64:"
    base64 "$artifact"
  fi
}

faults=0
found=0
for artifact in "$work"/*-*; do
  [ -f "$artifact" ] || continue
  name=$(basename "$artifact")
  case "$name" in replay-*) continue ;; esac
  found=1
  kind=${name%%-*}
  log=""
  case "$kind" in
    slow) echo "slow input (not a fault): $artifact"; continue ;;
    crash)
      log="$work/replay-$name.log"
      kind=$(replay_kind "$artifact" "$log")
      # A crash that does not come back alone is still a crash.
      [ "$kind" = none ] && kind=crash
      ;;
  esac
  case " $ignored " in
    *" $kind "*)
      [ "$kind" = library ] && kind="a crash while the import library ran"
      echo "passed over ($kind): $artifact"
      ;;
    *)
      report_fault "$artifact" "$log"
      faults=$((faults + 1))
      ;;
  esac
done

if [ "$faults" -gt 0 ]; then
  echo "$faults faulty inputs in $work"
  exit 1
fi
[ "$status" -eq 0 ] && exit 0
# Only inputs of the kinds passed over: not a fault of this project.
[ "$found" -eq 1 ] && [ -n "$ignored" ] && exit 0
exit "$status"
