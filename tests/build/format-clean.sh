#!/bin/sh
# Every C and C++ file git knows is as clang-format (.clang-format) writes it:
# `make format` leaves the tree unchanged.
# usage: format-clean.sh SOURCE_DIR
set -u
source=$1
command -v clang-format >/dev/null 2>&1 || { echo "SKIPPED: no clang-format"; exit 77; }
command -v git >/dev/null 2>&1 && git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "SKIPPED: $source is not a git checkout"; exit 77; }
unformatted=$(git -C "$source" ls-files -z '*.c' '*.cpp' '*.h' |
  (cd "$source" && xargs -0 clang-format --dry-run 2>&1) | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' |
  sort -u)
if [ -n "$unformatted" ]; then
  echo "FAILED: not formatted (make format formats them):"
  echo "$unformatted"
  exit 1
fi
echo "PASSED"
