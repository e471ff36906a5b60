#!/bin/sh
# Compiles each call of FormatMisuse.cpp: the correct one must compile, every
# misuse must fail with its own message.
# usage: format-misuse.sh COMPILER SOURCE_DIR
set -u
compiler=$1
source=$2
failures=0

compile() {
  "$compiler" -std=c++20 -fsyntax-only -I "$source/ase" -DMISUSE="$1" \
    "$source/tests/format-misuse/FormatMisuse.cpp" 2>&1
}

if ! output=$(compile 0); then
  echo "FAILED: the correct call does not compile:"
  echo "$output"
  exit 1
fi

# MISUSE value, then what the compiler's message must hold (an extended
# regular expression: clang names a bad format only as an invalid argument).
while read -r misuse message; do
  [ -n "$misuse" ] || continue
  if output=$(compile "$misuse"); then
    echo "FAILED: misuse $misuse compiles"
    failures=$((failures + 1))
  elif ! printf '%s' "$output" | grep -qE "$message"; then
    echo "FAILED: misuse $misuse fails without \"$message\":"
    printf '%s\n' "$output" | head -n 20
    failures=$((failures + 1))
  fi
done <<'CASES'
1 the format takes another number of arguments
2 the format takes another number of arguments
3 an argument is not of its placeholder.s kind
4 an argument is not of its placeholder.s kind
5 an argument is not of its placeholder.s kind
6 an argument is not of its placeholder.s kind
7 an argument is not of its placeholder.s kind
8 an argument is not of its placeholder.s kind
9 Error_UnknownConversionAfterPercent|invalid explicitly-specified argument for template parameter 'F'
10 Error_UnknownConversionAfterPercent|invalid explicitly-specified argument for template parameter 'F'
11 Error_NulInsideFormat|invalid explicitly-specified argument for template parameter 'F'
CASES

[ $failures -eq 0 ] || exit 1
echo "every misuse fails to compile"
