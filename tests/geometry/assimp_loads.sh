#!/bin/sh
# Exports a model description with ase-export and loads the file in the Open
# Asset Import Library: every triangle of the model must arrive as a
# triangle, and the library must report no warning and no error.
# usage: assimp_loads.sh ASE_EXPORT MODEL.json OUTPUT.ase
# Exits 77 (skipped) when the assimp command is not installed.
set -u
exporter=$1
model=$2
output=$3

if ! command -v assimp >/dev/null 2>&1; then
  echo "skipped: the assimp command is missing (Debian package assimp-utils)"
  exit 77
fi

"$exporter" "$model" -o "$output" || { echo "ase-export failed on $model"; exit 1; }

# Render and collision triangles alike are written, each exactly once.
expected=$(grep -o '"corners"' "$model" | wc -l)

report=$(assimp info "$output" 2>&1)
status=$?
# Leave out the progress lines ("51.5152 %").
printf '%s\n' "$report" | grep -v '^[0-9.]* %$'
[ "$status" -eq 0 ] || { echo "FAIL: assimp info ended with status $status"; exit 1; }

failed=0
faces=$(printf '%s\n' "$report" | sed -n 's/^Faces: *//p')
if [ "$faces" != "$expected" ]; then
  echo "FAIL: assimp reports ${faces:-no} faces, the model has $expected triangles"
  failed=1
fi
# A face whose corners name no vertex comes back as a line or a point.
types=$(printf '%s\n' "$report" | sed -n 's/^Primitive Types: *//p')
if [ "$types" != "triangles" ]; then
  echo "FAIL: primitive types are '$types', not only triangles"
  failed=1
fi
if printf '%s\n' "$report" | grep -qi 'warn\|error'; then
  echo "FAIL: assimp printed a warning or an error"
  failed=1
fi
exit $failed
