#!/bin/sh
# The command built without the import library and Cairo: it exports a model
# description byte for byte as the full build does, and refuses a 3D file and
# the preview, saying why.
# usage: minimal-build.sh SOURCE_DIR BUILD_DIR FULL_ASE_EXPORT C_COMPILER CXX_COMPILER WERROR
set -u
source=$1
build=$2
full=$3
fail() {
  echo "FAILED: $*"
  exit 1
}

cmake -S "$source" -B "$build" -DASE_WITH_IMPORT=OFF -DASE_WITH_PREVIEW=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_C_COMPILER="$4" -DCMAKE_CXX_COMPILER="$5" -DASE_WERROR="$6" >"$build.log" 2>&1 ||
  fail "configuring failed (see $build.log)"
cmake --build "$build" --target ase-export -j 2 >>"$build.log" 2>&1 ||
  fail "building failed (see $build.log)"
command=$build/ase-export
work=$build/work
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"

"$command" "$source/samples/sample.json" -o "$work/minimal.ase" || fail "the sample did not export"
"$full" "$source/samples/sample.json" -o "$work/full.ase" || fail "the full build did not export"
cmp "$work/minimal.ase" "$work/full.ase" || fail "the two builds wrote different files"

printf 'v 0 0 0\n' >"$work/in.obj"
"$command" "$work/in.obj" 2>"$work/obj.err"
status=$?
[ $status -eq 1 ] || fail "a 3D file gave status $status"
expected="ase-export: $work/in.obj: not a model description (.json); this ase-export is built without the import library"
[ "$(cat "$work/obj.err")" = "$expected" ] || fail "a 3D file gave: $(cat "$work/obj.err")"
[ ! -e "$work/in.ase" ] || fail "a 3D file left an output"

"$command" "$source/samples/sample.json" -o "$work/p.ase" --preview "$work/p.png" 2>"$work/p.err"
status=$?
[ $status -eq 2 ] || fail "--preview gave status $status"
[ "$(head -n 1 "$work/p.err")" = "ase-export: --preview: this ase-export is built without the preview" ] ||
  fail "--preview gave: $(head -n 1 "$work/p.err")"

[ "$("$command" --formats)" = "json" ] || fail "--formats lists more than json"
echo "the minimal build exports the sample as the full one does"
