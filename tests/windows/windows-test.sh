#!/bin/sh
# One test of the Windows plug-in module, run by ctest (see CMakeLists.txt).
# usage: windows-test.sh CASE
#   module_exports       the module exports CreatePlugIn alone, at ordinal 1
#   module_imports       it imports only Windows system DLLs and msModelLib.dll
#   slots                the C test host calls the object entry by entry
#   user_interface       the save dialog's settings and the message texts
#   output_file          the output file's Windows side: CR LF, replace, failures
#   number_format        the number format's and line writer's tests, 32-bit
#   save_dialog          an export through the real save dialog, under Xvfb
#   cancel_dialog        the dialog cancelled: result 0, nothing written
#   empty_model_warning  a model without meshes: the warning box, no dialog
#   version_resource     the module's version resource, read back by Windows
#   bench_smoke          the benchmark's Windows half, alone and driven by
#                        ase-bench, once on small models (no timing)
# Environment (set by ctest): ASE_WIN32_DIR (the cross build), ASE_EXPORT (the
# Linux command), ASE_BENCH (the Linux benchmark), ASE_SOURCE_DIR,
# ASE_TEST_DIR (scratch space), ASE_VERSION (the project's), WINEPREFIX;
# ASE_DLL, when set, is the module to check instead of the one in
# ASE_WIN32_DIR (the module_* and version_resource cases).
# Exit status 0 passed, 1 failed, 77 skipped because a tool or the cross
# build is missing.
set -u

testCase=$1
dll=${ASE_DLL:-$ASE_WIN32_DIR/msASEKWExporter.dll}
testHost=$ASE_WIN32_DIR/tests/windows/testhost.exe
work=$ASE_TEST_DIR/$testCase
dialogTitle="Export ASE format for Kestrow Static Mesh by Quenlin"
messageCaption="ASE for Kestrow Exporter"

. "$ASE_SOURCE_DIR/tests/support/script-test.sh"
. "$ASE_SOURCE_DIR/tests/support/wine-test.sh"

fail() {
  echo "FAILED: $*"
  for log in "$work"/host.out "$work"/host.err; do
    [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  exit 1
}

# The module and the Windows test programs come from the cross build (`make
# dll`, and `make check` wherever the cross compiler is installed). A plain
# build of this tree does not make them: then the test is skipped, unless
# ASE_REQUIRE_MODULE is 1 (`make check` sets it once it has made them).
need_module() {
  need_cross_built i686-w64-mingw32-g++ ASE_REQUIRE_MODULE dll "$@"
}

# Runs one export of the model description $1 in the test host, in the
# background; what it prints goes to host.out.
start_export() {
  (cd "$work" && exec timeout 300 wine "$testHost" export "$dll" "$1") \
    >"$work/host.out" 2>"$work/host.err" &
  hostPid=$!
}

host_running() { kill -0 "$hostPid" 2>/dev/null; }

# Waits until the test host prints the line $1 (its window watcher does as
# soon as the window is built).
wait_for_line() {
  tries=0
  until grep -qxF "$1" "$work/host.out"; do
    host_running || fail "the export ended without showing: $1"
    tries=$((tries + 1))
    [ $tries -le 1200 ] || fail "not shown within two minutes: $1"
    sleep 0.1
  done
}

# Prints the X window id of the window titled $1 and gives it the focus.
focus_window() {
  window=$(timeout 60 xdotool search --sync --name "^$1\$" | head -n 1)
  [ -n "$window" ] || fail "no window titled \"$1\""
  xdotool windowfocus --sync "$window" || fail "cannot focus \"$1\""
}

# Waits for the test host to end and checks its result and how often the
# model was destroyed.
finish_export() {
  wait "$hostPid"
  status=$?
  hostPid=""
  [ $status -ne 124 ] || fail "the export did not end within five minutes"
  [ $status -eq 0 ] || fail "the test host failed with status $status"
  grep -qxF "RunExport $1" "$work/host.out" || fail "RunExport did not return $1"
  grep -qxF "msModel_Destroy $2" "$work/host.out" ||
    fail "msModel_Destroy was not called $2 time(s)"
}

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work"
mkdir -p "$work"

case $testCase in
module_exports)
  need_module "$dll"
  need i686-w64-mingw32-objdump
  i686-w64-mingw32-objdump -p "$dll" >"$work/objdump.txt" || fail "objdump -p failed"
  # Address table entries ("[ 0] +base[ 1] ...") give the ordinals; the name
  # table's entries the names.
  ordinals=$(sed -n 's/^[[:space:]]*\[ *[0-9]*\] +base\[ *\([0-9]*\)\].*/\1/p' "$work/objdump.txt" |
    tr '\n' ' ')
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' \
    "$work/objdump.txt" | tr '\n' ' ')
  [ "$ordinals" = "1 " ] || fail "exported ordinals are \"$ordinals\", not 1 alone"
  [ "$names" = "CreatePlugIn " ] || fail "exported names are \"$names\", not CreatePlugIn alone"
  grep -q "^Name[[:space:]].* msASEKWExporter.dll\$" "$work/objdump.txt" ||
    fail "the module does not name itself msASEKWExporter.dll"
  ;;

module_imports)
  need_module "$dll"
  need i686-w64-mingw32-objdump
  i686-w64-mingw32-objdump -p "$dll" >"$work/objdump.txt" || fail "objdump -p failed"
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/objdump.txt" | tr 'A-Z' 'a-z' | sort |
    tr '\n' ' ')
  expected="comdlg32.dll kernel32.dll msmodellib.dll msvcrt.dll user32.dll "
  [ "$dlls" = "$expected" ] || fail "imported DLLs are \"$dlls\", expected \"$expected\""
  # Every function taken from msModelLib.dll is one of the host library's,
  # by its plain name.
  sed -n '/DLL Name: msModelLib.dll/,/^$/p' "$work/objdump.txt" |
    awk 'NF == 3 && $2 ~ /^[0-9]+$/ { print $3 }' | sort >"$work/host-imports.txt"
  sed -n 's/^[[:space:]]*\(ms[A-Za-z]*_[A-Za-z]*\)[[:space:]]*$/\1/p' \
    "$ASE_SOURCE_DIR/host/msModelLib.def" | sort >"$work/host-functions.txt"
  [ -s "$work/host-imports.txt" ] || fail "no functions imported from msModelLib.dll"
  unknown=$(comm -23 "$work/host-imports.txt" "$work/host-functions.txt" | tr '\n' ' ')
  [ -z "$unknown" ] || fail "imports from msModelLib.dll that it does not have: $unknown"
  ;;

slots)
  need_module "$dll" "$testHost"
  prepare_wine win32
  (cd "$work" && timeout 120 wine "$testHost" slots "$dll") >"$work/host.out" 2>"$work/host.err"
  status=$?
  cat "$work/host.out"
  [ $status -eq 0 ] || fail "the slot checks failed (status $status)"
  ;;

user_interface)
  uiTests=$ASE_WIN32_DIR/tests/windows/windows_ui_tests.exe
  need_module "$uiTests"
  prepare_wine win32
  (cd "$work" && timeout 120 wine "$uiTests") >"$work/host.out" 2>"$work/host.err"
  status=$?
  cat "$work/host.out"
  [ $status -eq 0 ] || fail "the user interface checks failed (status $status)"
  ;;

output_file)
  fileTests=$ASE_WIN32_DIR/tests/windows/output_file_tests.exe
  need_module "$fileTests"
  prepare_wine win32
  mkdir "$work/out"
  (cd "$work" && timeout 120 wine "$fileTests" "$(windows_path "$work/out")") \
    >"$work/host.out" 2>"$work/host.err"
  status=$?
  cat "$work/host.out"
  [ $status -eq 0 ] || fail "the output file checks failed (status $status)"
  ;;

number_format)
  numberTests=$ASE_WIN32_DIR/numbers/number_tests.exe
  need_module "$numberTests"
  prepare_wine win32
  (cd "$work" && timeout 300 wine "$numberTests") >"$work/host.out" 2>"$work/host.err"
  status=$?
  tail -n 3 "$work/host.out"
  [ $status -eq 0 ] || { cat "$work/host.out"; fail "the number tests failed (status $status)"; }
  ;;

save_dialog)
  need_module "$dll" "$testHost"
  prepare_wine win32
  start_display xdotool
  model=$ASE_SOURCE_DIR/samples/sample.json
  "$ASE_EXPORT" "$model" -o "$work/linux.ase" || fail "ase-export failed"
  sed 's/$/\r/' "$work/linux.ase" >"$work/expected.ase"
  mkdir "$work/out"
  target=$(windows_path "$work/out/sample.ase")
  [ ${#target} -lt 256 ] || skip "the build directory's path is too long for the dialog"

  start_export "$model"
  wait_for_line "window $dialogTitle"
  focus_window "$dialogTitle"
  xdotool type --delay 10 "$target"
  xdotool key Return
  finish_export 0 1
  [ -f "$work/out/sample.ase" ] || fail "the file chosen in the dialog was not written"
  cmp "$work/expected.ase" "$work/out/sample.ase" ||
    fail "the file differs from ase-export's output with CR LF line ends"
  [ "$(ls -A "$work/out")" = "sample.ase" ] || fail "other files were left beside it"
  ;;

cancel_dialog)
  need_module "$dll" "$testHost"
  prepare_wine win32
  start_display xdotool
  mkdir "$work/out"
  start_export "$ASE_SOURCE_DIR/samples/sample.json"
  wait_for_line "window $dialogTitle"
  focus_window "$dialogTitle"
  # A name typed and then given up.
  xdotool type --delay 10 "$(windows_path "$work/out/sample.ase")"
  xdotool key Escape
  finish_export 0 0
  [ -z "$(ls -A "$work/out")" ] || fail "cancelling wrote: $(ls -A "$work/out")"
  ;;

empty_model_warning)
  need_module "$dll" "$testHost"
  prepare_wine win32
  start_display xdotool
  start_export "$ASE_SOURCE_DIR/tests/windows/empty.json"
  wait_for_line "window $messageCaption"
  wait_for_line "text The model is empty!  Nothing exported!"
  focus_window "$messageCaption"
  xdotool key Return
  finish_export 0 0
  if grep -qxF "window $dialogTitle" "$work/host.out"; then
    fail "the save dialog was shown for an empty model"
  fi
  ;;

version_resource)
  versionInfo=$ASE_WIN32_DIR/tests/windows/versioninfo.exe
  need_module "$dll" "$versionInfo"
  prepare_wine win32
  (cd "$work" && timeout 120 wine "$versionInfo" "$(windows_path "$dll")") \
    >"$work/host.out" 2>"$work/host.err"
  status=$?
  tr -d '\r' <"$work/host.out" >"$work/version.txt"
  cat "$work/version.txt"
  [ $status -eq 0 ] || fail "the version resource could not be read (status $status)"
  cat >"$work/expected.txt" <<EOF
FILEVERSION $ASE_VERSION.0
PRODUCTVERSION $ASE_VERSION.0
FileDescription=ASE exporter for the Kestrow engine's static meshes
FileVersion=$ASE_VERSION
InternalName=msASEKWExporter
LegalCopyright=Copyright (c) 2026 the ASE for Kestrow exporter developers, MIT License
OriginalFilename=msASEKWExporter.dll
ProductName=ASE for Kestrow exporter
ProductVersion=$ASE_VERSION
EOF
  diff "$work/expected.txt" "$work/version.txt" >"$work/version.diff" ||
    fail "the version resource differs: $(cat "$work/version.diff")"
  ;;

bench_smoke)
  benchWin=$ASE_WIN32_DIR/bench/ase-bench-win.exe
  need_module "$dll" "$benchWin" "$ASE_BENCH"
  prepare_wine win32
  mkdir "$work/out"
  (cd "$work" && timeout 300 wine "$benchWin" --smoke "$(windows_path "$dll")" \
    "$(windows_path "$work/out")") >"$work/host.out" 2>"$work/host.err"
  status=$?
  cat "$work/host.out"
  [ $status -eq 0 ] || fail "the Windows half's smoke checks failed (status $status)"
  [ -z "$(ls -A "$work/out")" ] || fail "files were left behind: $(ls -A "$work/out")"
  # Both halves on the same model: the plug-in's file is the Linux one with
  # CR LF, and neither export allocates.
  timeout 300 "$ASE_BENCH" --smoke --out-dir "$work/out" --windows "$ASE_WIN32_DIR" \
    >"$work/host.out" 2>"$work/host.err"
  status=$?
  cat "$work/host.out"
  [ $status -eq 0 ] || fail "ase-bench --smoke --windows failed (status $status)"
  ;;

*)
  echo "windows-test.sh: unknown case $testCase" >&2
  exit 2
  ;;
esac
echo "passed: $testCase"
