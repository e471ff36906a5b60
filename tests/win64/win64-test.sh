#!/bin/sh
# One test of ase-export.exe, the command for 64-bit Windows, run by ctest
# (see CMakeLists.txt).
# usage: win64-test.sh CASE
#   files    the file layer: names in several scripts, '\' and '/', long and
#            UNC paths, one file however spelled, outputs differing in case
#   command  the command's own tests (tests/command/), run against
#            ase-export.exe: the same cases, messages and exit statuses, the
#            ASE files with CR LF; those that cannot apply left out (below)
#   wildcards "dir\*" expanded by the program, once: each file converted,
#            none of the outputs, which the pattern would match once written
#   handed   each child converts the job it was handed, as planned: with -r
#            one at a time, no output the first writes is an input of the
#            next; run again over its outputs 8 at a time, 20 times (-r and
#            a pattern), no file fails while another child replaces its own
#   killed   the command killed while its children run, with a report: no
#            file of its own stays in %TEMP%, no child goes on
#   zip      ase-export-VERSION-win64.zip: its files, texts with CR LF, a
#            program that imports system DLLs only and, unpacked, converts
#            the sample to the Linux command's file with CR LF
# Environment (set by ctest): ASE_WIN64_DIR (the cross build),
# ASE_COMMAND_TESTS (the Linux build's command_tests), ASE_EXPORT (the Linux
# command), ASE_VERSION, ASE_SOURCE_DIR,
# ASE_TEST_DIR (scratch space), WINEPREFIX.
# Exit status 0 passed, 1 failed, 77 skipped because a tool or the cross
# build is missing.
set -u

testCase=$1
work=$ASE_TEST_DIR/$testCase

. "$ASE_SOURCE_DIR/tests/support/script-test.sh"

fail() {
  printf "FAILED: %s\n" "$*"
  exit 1
}

# The programs come from the cross build (make win-command, and make check
# wherever the cross compiler is installed); a plain build does not make
# them. Then the test is skipped, unless ASE_REQUIRE_WIN64 is 1.
need_programs() {
  need x86_64-w64-mingw32-g++-posix
  for file in "$@"; do
    [ -f "$file" ] && continue
    [ "${ASE_REQUIRE_WIN64:-}" = 1 ] && fail "$file is missing: build it with make win-command"
    skip "$file is not built (make win-command builds it)"
  done
}

cleanup() {
  if command -v wineserver >/dev/null 2>&1; then
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
  fi
}

# A quiet Wine with a 64-bit prefix of its own, made on first use.
prepare_wine() {
  need wine wineserver timeout
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || skip "wine64 is not installed"
  export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  trap cleanup EXIT
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    timeout 600 wineboot -i >"$ASE_TEST_DIR/wineboot.log" 2>&1 ||
      fail "wineboot failed (see $ASE_TEST_DIR/wineboot.log)"
    timeout 120 wineserver -w
  fi
}

case $testCase in
  files)
    program=$ASE_WIN64_DIR/tests/win64/files_tests.exe
    need_programs "$program"
    prepare_wine
    # The scratch directory's own name is Cyrillic and CJK, so the program
    # sees it only through the wide command line.
    scratch="$work/scratch-тест-目录"
    rm -rf "$work"
    mkdir -p "$scratch"
    mkdir "$scratch/globs"
    : >"$scratch/globs/b.glob"
    : >"$scratch/globs/α.glob"
    : >"$scratch/globs/.hidden.glob"
    : >"$scratch/globs/c.other"
    # Links to folders, as Wine sees the Linux side's: elsewhere, up and to
    # the drive's root.
    mkdir -p "$scratch/folders/plain" "$scratch/elsewhere"
    ln -s ../elsewhere "$scratch/folders/elsewhere"
    ln -s .. "$scratch/folders/up"
    ln -s / "$scratch/folders/top"
    timeout 300 wine "$program" 'Z:'"$scratch" 'Z:'"$scratch"'\globs\*.glob' \
      'Z:'"$scratch"'\globs\none*.glob' || fail "files_tests.exe failed"
    # The names as the Linux file system holds them: the same UTF-8.
    for name in "Модель.ase" "模型.ase" "tank 🚀.ase" "αβ üß.ase"; do
      [ "$(cat "$scratch/$name" 2>/dev/null)" = "$name" ] || fail "$name is not on the disk as written"
    done
    ;;
  command)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine
    # Left out: the tests of cli/ itself rather than of the program (the path
    # rules, whose fault a stop is), those of the preview (this build draws
    # none), the unreadable file (POSIX file modes and users), the progress
    # lines on a POSIX pseudo-terminal, the targets that are POSIX descriptors,
    # FIFOs and devices, the stops by POSIX signals, outputs through symbolic
    # links, file names holding control characters, which no Windows file
    # name may hold, and the stored texture named by its absolute path, which
    # is Windows' own spelling there.
    ASE_EXPORT_UNDER_WINE=$ASE_SOURCE_DIR/tests/win64/ase-export-under-wine.sh \
      ASE_WIN64_EXE=$program "$ASE_COMMAND_TESTS" \
      --gtest_filter='-*PathRules.*:StopReason.*:PreviewCommand.*:OutputTargets.*:Stop.*:Batch.OutputsThroughLinksAreComparedByTheFileTheyWrite:Command.EveryMessageIsOneLineWhateverTheNamesHold:ModelOptions.AnEmbeddedPngIsWrittenAsStoredAndNamedInTheFile:BadInput.UnreadableFileAsAUserWithoutRights:ImportCommand.ATimeOutOnATerminalEndsTheProgressLineFirst:ImportCommand.TheProgressLineFitsTheTerminal' ||
      fail "the command's tests failed against ase-export.exe"
    ;;
  wildcards)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine
    rm -rf "$work"
    mkdir -p "$work/models"
    for name in a b c d; do cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/models/$name.json"; done
    (cd "$work" && timeout 300 wine "$program" 'models\*' -j 1 >out.txt 2>err.txt)
    status=$?
    [ "$status" = 0 ] || fail "exit status $status: $(cat "$work/err.txt")"
    [ "$(cat "$work/err.txt")" = "ase-export: 4 files written, 0 failed" ] ||
      fail "it said: $(cat "$work/err.txt")"
    [ "$(cd "$work/models" && ls | tr '\n' ' ')" = \
      "a.ase a.json b.ase b.json c.ase c.json d.ase d.json " ] ||
      fail "the folder holds: $(ls "$work/models")"
    # Again, and with *.*: the ASE files of the first run are the outputs
    # that this one replaces, not inputs.
    for pattern in 'models\*' 'models\*.*' 'models\*.*'; do
      (cd "$work" && timeout 300 wine "$program" "$pattern" -j 1 >out.txt 2>err.txt)
      status=$?
      [ "$status" = 0 ] || fail "$pattern again: exit status $status: $(cat "$work/err.txt")"
      [ "$(cat "$work/err.txt")" = "ase-export: 4 files written, 0 failed" ] ||
        fail "$pattern again said: $(cat "$work/err.txt")"
      [ "$(cd "$work/models" && ls | tr '\n' ' ')" = \
        "a.ase a.json b.ase b.json c.ase c.json d.ase d.json " ] ||
        fail "after $pattern the folder holds: $(ls "$work/models")"
    done
    # A walk passes over an XML file that no reader takes, whatever the
    # case of its name beside the model of the same name, with one line.
    mkdir -p "$work/tree"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/tree/Rain.json"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/tree/other.json"
    printf '<?xml version="1.0"?>\n<PropertyList/>\n' >"$work/tree/rain.xml"
    (cd "$work" && timeout 300 wine "$program" -r tree -j 1 >out.txt 2>err.txt)
    status=$?
    [ "$status" = 0 ] || fail "-r tree: exit status $status: $(cat "$work/err.txt")"
    [ "$(cat "$work/err.txt")" = "ase-export: tree/rain.xml: passed over: no reader of its format takes it
ase-export: 2 files written, 0 failed" ] || fail "-r tree said: $(cat "$work/err.txt")"
    [ -f "$work/tree/Rain.ase" ] || fail "-r tree wrote no Rain.ase: $(ls "$work/tree")"
    ;;
  handed)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine
    rm -rf "$work"
    mkdir -p "$work/lib" "$work/many" "$work/out"
    for name in a b c; do cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/lib/$name.json"; done
    (cd "$work" && timeout 300 wine "$program" -r lib -j 1 >out.txt 2>err.txt)
    status=$?
    [ "$status" = 0 ] || fail "-r, one at a time: exit status $status: $(cat "$work/err.txt")"
    [ "$(cat "$work/err.txt")" = "ase-export: 3 files written, 0 failed" ] ||
      fail "-r, one at a time, it said: $(cat "$work/err.txt")"
    [ "$(cd "$work/lib" && ls | tr '\n' ' ')" = "a.ase a.json b.ase b.json c.ase c.json " ] ||
      fail "the folder holds: $(ls "$work/lib")"
    for i in $(seq 10 39); do cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/many/m$i.json"; done
    # The first run writes the outputs; the next 20 replace them, half of
    # them from a folder (-r), half from a pattern the program expands.
    for run in $(seq 1 21); do
      if [ $((run % 2)) = 0 ]; then set -- 'many\*.json'; else set -- -r many; fi
      (cd "$work" && timeout 300 wine "$program" "$@" -o out -j 8 >out.txt 2>err.txt)
      status=$?
      [ "$status" = 0 ] || fail "run $run over the outputs: exit status $status: $(cat "$work/err.txt")"
      [ "$(cat "$work/err.txt")" = "ase-export: 30 files written, 0 failed" ] ||
        fail "run $run over the outputs, it said: $(cat "$work/err.txt")"
    done
    ;;
  killed)
    need_programs "$ASE_WIN64_DIR/ase-export.exe"
    prepare_wine
    need winepath pgrep
    rm -rf "$work"
    mkdir -p "$work/in" "$work/out"
    # A name of its own, by which the test finds the command and its children.
    program=$work/ase-export-killed.exe
    cp "$ASE_WIN64_DIR/ase-export.exe" "$program"
    for i in $(seq 100 399); do cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/in/m$i.json"; done
    temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
    [ -d "$temp" ] || fail "no folder for temporary files: $temp"
    before=$(ls -A "$temp")
    for try in 1 2 3 4 5 6; do
      (cd "$work" && exec wine "$program" -r in -o out -j 2 --report report.json \
        >/dev/null 2>&1) &
      started=$!
      # Wine runs a program named by a Unix path from start.exe: the command
      # is the process with the arguments, its children those without. It is
      # killed once a child runs.
      polls=0
      until command=$(pgrep -f '^Z:.*ase-export-killed\.exe -r') &&
        pgrep -f 'ase-export-killed\.exe"?$' >/dev/null; do
        polls=$((polls + 1))
        [ "$polls" -lt 3000 ] || fail "try $try: no child was started"
        sleep 0.01
      done
      kill -KILL $command
      wait "$started"
      # Every process of the prefix ends, the children with their job objects.
      timeout 120 wineserver -w || fail "try $try: a process of the run went on after the command was killed"
      [ "$(pgrep -c -f ase-export-killed.exe)" = 0 ] ||
        fail "try $try: a child went on after the command was killed"
      [ "$(ls -A "$temp")" = "$before" ] ||
        fail "try $try: %TEMP% holds: $(ls -A "$temp" | tr '\n' ' ')"
    done
    ;;
  zip)
    zip=$ASE_WIN64_DIR/packages/ase-export-$ASE_VERSION-win64.zip
    need_programs "$zip"
    need unzip x86_64-w64-mingw32-objdump
    rm -rf "$work"
    mkdir -p "$work/unpacked"
    unzip -q "$zip" -d "$work/unpacked" || fail "cannot unpack $zip"
    expected="ase-export.exe COPYING.MinGW-w64-runtime.txt COPYING.RUNTIME.txt COPYING.assimp.txt
      COPYING.meshoptimizer.txt COPYING.minizip.txt COPYING.nlohmann-json.txt COPYING.qhull.txt COPYING.stb.txt
      COPYING.utf8cpp.txt COPYING.zlib.txt LICENSE.txt README.txt"
    [ "$(cd "$work/unpacked" && ls | sort)" = "$(printf '%s\n' $expected | sort)" ] ||
      fail "the zip holds: $(cd "$work/unpacked" && ls)"
    for text in "$work"/unpacked/*.txt; do
      [ -s "$text" ] || fail "$text is empty"
      # Every line ends in CR LF.
      [ "$(tr -cd '\n' <"$text" | wc -c)" = "$(grep -c "$(printf '\r')\$" "$text")" ] ||
        fail "$text has a line without CR LF"
    done
    grep -q "PowerShell" "$work/unpacked/README.txt" || fail "README.txt says nothing of PowerShell"
    imports=$(x86_64-w64-mingw32-objdump -p "$work/unpacked/ase-export.exe" |
      sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
    [ "$imports" = "KERNEL32.DLL MSVCRT.DLL SHELL32.DLL " ] || fail "it imports $imports"
    prepare_wine
    "$ASE_EXPORT" "$ASE_SOURCE_DIR/samples/sample.json" -o "$work/linux.ase" ||
      fail "the Linux command failed"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/sample.json"
    (cd "$work" && timeout 120 wine "$work/unpacked/ase-export.exe" sample.json) ||
      fail "the zipped program failed"
    sed 's/$/\r/' "$work/linux.ase" | cmp -s - "$work/sample.ase" ||
      fail "sample.ase is not the Linux file with CR LF"
    ;;
  *)
    fail "unknown case $testCase"
    ;;
esac
exit 0
