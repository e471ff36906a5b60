#!/bin/sh
# Checks run-fuzzer.sh with a target that fails on purpose: an allocation no
# allocator serves is passed over as out of memory where the options allow
# it and is a fault where they do not; a crash is passed over only when it
# happens while the target marks the library's phase, wherever the frame that
# caught it lies (the sanitizer's strncmp, in the target's own program, for
# the library's overread); and a heap overflow in the target's own code is
# always a fault, reported with its input.
# usage: run-fuzzer-test.sh PROBE RUN-FUZZER
set -u
probe=$1 script=$2
# Named as the tests' own temporary folders (tests/support/TestSupport.h), so
# that one left by a killed run goes at the next start.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ase-test-$$-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/corpus"
printf 'seed' >"$tmp/corpus/seed"
fork="-fork=1 -ignore_ooms=1 -ignore_timeouts=1 -ignore_crashes=1"
failed=0
fail() {
  echo "FAILED: $1 (its output: $2)"
  tail -n 30 "$2"
  failed=1
}

# shellcheck disable=SC2086 # the options are separate words
FUZZ_PROBE=huge-allocation sh "$script" "$probe" "$tmp/corpus" "$tmp/w1" 2 $fork >"$tmp/oom.log" 2>&1 ||
  fail "an allocation beyond any allocator failed a run that passes over out-of-memory" "$tmp/oom.log"
grep -q '^passed over (oom): ' "$tmp/oom.log" ||
  fail "the allocation was not reported as passed over" "$tmp/oom.log"

FUZZ_PROBE=huge-allocation sh "$script" "$probe" "$tmp/corpus" "$tmp/w2" 2 >"$tmp/strict.log" 2>&1 &&
  fail "the allocation passed a run that does not pass over out-of-memory" "$tmp/strict.log"
grep -q '^fault found: ' "$tmp/strict.log" ||
  fail "the allocation was not reported as a fault" "$tmp/strict.log"

# A crash in the library's phase is passed over, by abort(), by a wild write
# or by an overread caught in the sanitizer's strncmp; an abort in the
# target itself is not.
for probe_kind in library-abort library-wild-write library-overread abort; do
  log="$tmp/$probe_kind.log"
  # shellcheck disable=SC2086
  FUZZ_PROBE=$probe_kind sh "$script" "$probe" "$tmp/corpus" "$tmp/w-$probe_kind" 2 \
    --pass-over-library-crashes $fork >"$log" 2>&1
  status=$?
  if [ "$probe_kind" = abort ]; then
    [ "$status" -ne 0 ] || fail "an abort in the target itself passed" "$log"
    grep -q '^fault found: ' "$log" || fail "the abort in the target was not reported" "$log"
  else
    [ "$status" -eq 0 ] || fail "a crash in the library passed over ($probe_kind) failed the run" "$log"
    grep -q '^passed over (a crash while the import library ran): ' "$log" ||
      fail "the crash in the library ($probe_kind) was not reported as passed over" "$log"
  fi
done

# shellcheck disable=SC2086
FUZZ_PROBE=overflow sh "$script" "$probe" "$tmp/corpus" "$tmp/w3" 2 $fork >"$tmp/overflow.log" 2>&1 &&
  fail "a heap overflow passed" "$tmp/overflow.log"
for line in '^fault found: ' 'SUMMARY: AddressSanitizer: heap-buffer-overflow' '^the input, in base64:$'; do
  grep -q "$line" "$tmp/overflow.log" || fail "no line '$line' in the report of the overflow" "$tmp/overflow.log"
done
[ "$failed" -eq 0 ] && echo "run-fuzzer.sh: out-of-memory and crashes in the library's phase passed over, faults reported"
exit "$failed"
