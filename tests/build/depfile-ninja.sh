#!/bin/sh
# A CMake project built with Ninja converts a glTF model through --depfile:
# the first build converts, a second does nothing, the buffer written again
# converts again, and a file the conversion did not read changes nothing.
# usage: depfile-ninja.sh SOURCE_DIR WORK_DIR ASE_EXPORT
set -u
source=$1
work=$2
command=$3
fail() {
  echo "FAILED: $*"
  exit 1
}
command -v ninja >/dev/null 2>&1 || { echo "ninja is missing (scripts/deps.sh test)"; exit 77; }

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
project=$work/project
build=$work/build
cp -R "$source/tests/build/depfile-project" "$project" || fail "cannot copy the project"
# The buffer: a triangle's three corners, (0 0 0), (1 0 0) and (0 1 0), as
# little-endian floats.
zero='\0\0\0\0'
one='\0\0\200\77'
printf "$zero$zero$zero$one$zero$zero$zero$one$zero" >"$project/models/ship.bin"
printf 'notes\n' >"$project/models/notes.txt"

cmake -G Ninja -S "$project" -B "$build" -DASE_EXPORT="$command" >"$work/configure.log" 2>&1 ||
  fail "configuring failed: $(cat "$work/configure.log")"

# Builds and says whether the model was converted ("converted" or
# "nothing"), from Ninja's own account of what it ran.
build_once() {
  ninja -C "$build" >"$work/ninja.log" 2>&1 || fail "the build failed: $(cat "$work/ninja.log")"
  if grep -q 'no work to do' "$work/ninja.log"; then
    echo nothing
  elif grep -q 'Generating ship.ase' "$work/ninja.log"; then
    echo converted
  else
    fail "the build did something else: $(cat "$work/ninja.log")"
  fi
}
# Writes `file` again, until the system tells it from the ASE file by its
# time: a touch within the clock's step of the build would not.
write_again() {
  touch "$1" || fail "cannot touch $1"
  until [ -n "$(find "$1" -newer "$build/ship.ase")" ]; do
    sleep 0.01
    touch "$1"
  done
}

[ "$(build_once)" = converted ] || fail "the first build did not convert"
[ -s "$build/ship.ase" ] || fail "the first build wrote no ASE file"
expected="$build/ship.ase: $project/models/ship.gltf $project/models/ship.bin"
[ "$(cat "$build/ship.ase.d")" = "$expected" ] ||
  fail "the dependency file holds: $(cat "$build/ship.ase.d")"
[ "$(build_once)" = nothing ] || fail "the second build converted again"

write_again "$project/models/notes.txt"
[ "$(build_once)" = nothing ] || fail "a file the conversion did not read converted again"

write_again "$project/models/ship.bin"
[ "$(build_once)" = converted ] || fail "the buffer written again did not convert"
[ "$(build_once)" = nothing ] || fail "the build after the buffer's converted again"

rm -rf "$work"
echo "depfile-ninja: ok"
