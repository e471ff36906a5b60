#!/bin/sh
# The tree's warnings reach every compile of a build, -Wsign-conversion among
# them, and come before the caller's CMAKE_C_FLAGS and CMAKE_CXX_FLAGS, so
# that a -Wno- given there wins.
# usage: warnings.sh SOURCE_DIR BUILD_DIR
set -u
source=$1
build=$2
fail() {
  echo "FAILED: $*"
  exit 1
}

rm -rf "$build"
cmake -S "$source" -B "$build" -DASE_WITH_IMPORT=OFF -DASE_WITH_PREVIEW=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_C_FLAGS=-Wno-shadow -DCMAKE_CXX_FLAGS=-Wno-shadow >"$build.log" 2>&1 ||
  fail "configuring failed (see $build.log)"
commands=$build/compile_commands.json
[ -s "$commands" ] || fail "no $commands"
total=$(grep -c '"command":' "$commands")
[ "$total" -gt 0 ] || fail "no compile command in $commands"
# Each command holds the whole list, then the caller's flag after it.
ordered=$(grep '"command":' "$commands" |
  grep -c -- '-Wall -Wextra -Wshadow -Wconversion -Wsign-conversion .*-Wno-shadow')
[ "$ordered" -eq "$total" ] ||
  fail "$ordered of $total compile commands have the warnings in front of -Wno-shadow"
rm -rf "$build" "$build.log"
echo "PASSED"
