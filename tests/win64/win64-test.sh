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
#   prefixed paths with the "\\?\" prefix, which take no '/': -r over a
#            tree, -o and --preview naming folders (with two inputs, and
#            below them the tree of -r), --textures (painted.gltf's stored
#            PNG), each joined with '\\'; and the paths of messages and of
#            the report spelled with '\\' throughout where they are Windows'
#   killed   the command killed while its children run, with a report: no
#            file of its own stays in %TEMP%, no child goes on
#   preview  --preview of ase-export.exe: the Linux command's picture of the
#            same file, pixel for pixel but for the labels, whose fonts are
#            Wine's on Windows and fontconfig's on Linux
#   console  the window that stays: started with a console of its own, as by
#            a double click or a drop, the program ends by asking for a key
#            below its summary, and waits for it; started from a console or
#            with its output redirected, it does not ask (under Xvfb, since
#            Wine gives a console a screen only where it has a display)
#   screen   the text on a console, read back from its screen (under Xvfb):
#            the lines of a batch, whose progress line is cleared, and of a
#            lone file, with no escape sequence shown and a Cyrillic name
#            as its characters, in the report on standard output too;
#            redirected to a file, the same lines in
#            UTF-8; "/?" prints the help that --help prints on Linux
#   msi      ase-export-VERSION-win64.msi in a Wine prefix of its own:
#            msiexec /i /qn puts the zip's files into Program Files, the
#            folder on the machine's PATH and "Convert to ASE" on every
#            format the program reads (and "Convert folder to ASE" on
#            folders); each right-click command, run as Explorer runs it,
#            converts in a window that stays; msiexec /x /qn removes the
#            files, the folder, every key and the PATH entry
#   md3      the normals an MD3 file packs as two angles, which the import
#            library turns into a vector by sinf and cosf: the Linux
#            command's file with CR LF, for the angles where the C
#            libraries' own functions round differently
#   draco    a Draco-compressed glTF file of Debian's assimp-testmodels: the
#            Linux command's file with CR LF
#   bench    the benchmark's piece of the Windows command (ase-bench
#            --windows-command), every piece once on small models: the
#            Windows command's file is the Linux command's with CR LF
#   zip      ase-export-VERSION-win64.zip: its files in one folder, texts with CR LF, a
#            program that imports system DLLs only (GDI32 and USER32 only
#            once it draws) and, unpacked, converts
#            the sample to the Linux command's file with CR LF
# Environment (set by ctest): ASE_WIN64_DIR (the cross build),
# ASE_COMMAND_TESTS (the Linux build's command_tests), ASE_EXPORT (the Linux
# command), ASE_BENCH (the Linux build's ase-bench, where it is built), ASE_PNG_COMPARE (png_compare), ASE_VERSION, ASE_SOURCE_DIR,
# ASE_TEST_DIR (scratch space), WINEPREFIX.
# Exit status 0 passed, 1 failed, 77 skipped because a tool or the cross
# build is missing.
set -u

testCase=$1
work=$ASE_TEST_DIR/$testCase

. "$ASE_SOURCE_DIR/tests/support/script-test.sh"
. "$ASE_SOURCE_DIR/tests/support/wine-test.sh"

fail() {
  printf "FAILED: %s\n" "$*"
  exit 1
}

# The programs come from the cross build (make win-command, and make check
# wherever the cross compiler is installed); a plain build does not make
# them. Then the test is skipped, unless ASE_REQUIRE_WIN64 is 1.
need_programs() {
  need_cross_built x86_64-w64-mingw32-g++-posix ASE_REQUIRE_WIN64 win-command "$@"
}

case $testCase in
  files)
    program=$ASE_WIN64_DIR/tests/win64/files_tests.exe
    need_programs "$program"
    prepare_wine win64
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
    prepare_wine win64
    # Left out: the tests of cli/ itself rather than of the program (the path
    # rules, whose fault a stop is), the unreadable file (POSIX file modes and users), the progress
    # lines on a POSIX pseudo-terminal, the targets that are POSIX descriptors,
    # FIFOs and devices, the stops by POSIX signals, outputs through symbolic
    # links, file names holding control characters, which no Windows file
    # name may hold, and the stored texture named by its absolute path, which
    # is Windows' own spelling there.
    ASE_EXPORT_UNDER_WINE=$ASE_SOURCE_DIR/tests/win64/ase-export-under-wine.sh \
      ASE_WIN64_EXE=$program "$ASE_COMMAND_TESTS" \
      --gtest_filter='-*PathRules.*:StopReason.*:OutputTargets.*:Stop.*:Batch.OutputsThroughLinksAreComparedByTheFileTheyWrite:Command.EveryMessageIsOneLineWhateverTheNamesHold:ModelOptions.AnEmbeddedPngIsWrittenAsStoredAndNamedInTheFile:BadInput.UnreadableFileAsAUserWithoutRights:ImportCommand.ATimeOutOnATerminalEndsTheProgressLineFirst:ImportCommand.TheProgressLineFitsTheTerminal' ||
      fail "the command's tests failed against ase-export.exe"
    ;;
  wildcards)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine win64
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
    [ "$(cat "$work/err.txt")" = "ase-export: tree\\rain.xml: passed over: no reader of its format takes it
ase-export: 2 files written, 0 failed" ] || fail "-r tree said: $(cat "$work/err.txt")"
    [ -f "$work/tree/Rain.ase" ] || fail "-r tree wrote no Rain.ase: $(ls "$work/tree")"
    ;;
  handed)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine win64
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
      [ "$(without_wine_noise "$work/err.txt")" = "ase-export: 30 files written, 0 failed" ] ||
        fail "run $run over the outputs, it said: $(cat "$work/err.txt")"
    done
    ;;
  prefixed)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work/lib/sub" "$work/o3" "$work/tex" "$work/bad/sub"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/lib/a.json"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/lib/sub/b.json"
    cp "$ASE_SOURCE_DIR/tests/win64/painted.gltf" "$work/painted.gltf"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/bad/good.json"
    echo "this is no model" >"$work/bad/sub/Фигура.obj"
    "$ASE_EXPORT" "$ASE_SOURCE_DIR/samples/sample.json" -o "$work/linux.ase" ||
      fail "the Linux command failed"
    sed 's/$/\r/' "$work/linux.ase" >"$work/expected.ase"
    # Z:\…\work as Windows spells it, and with the prefix.
    dos='Z:'$(printf '%s' "$work" | tr / '\\')
    long='\\?\'$dos
    run() {
      what=$1
      shift
      (cd "$work" && timeout 300 wine "$program" "$@" -j 1 >out.txt 2>err.txt)
      status=$?
      tr -d '\r' <"$work/err.txt" >"$work/said.txt"
    }
    run "-r" -r "$long\\lib"
    [ "$status" = 0 ] || fail "-r $long\\lib: exit status $status: $(cat "$work/said.txt")"
    [ "$(cat "$work/said.txt")" = "ase-export: 2 files written, 0 failed" ] ||
      fail "-r $long\\lib said: $(cat "$work/said.txt")"
    for ase in lib/a.ase lib/sub/b.ase; do
      cmp -s "$work/expected.ase" "$work/$ase" || fail "-r $long\\lib: $ase is not the Linux file with CR LF"
    done
    run "-o" "$long\\lib\\a.json" "$long\\lib\\sub\\b.json" -o "$long\\o3"
    [ "$status" = 0 ] || fail "-o $long\\o3: exit status $status: $(cat "$work/said.txt")"
    [ "$(cd "$work/o3" && ls | tr '\n' ' ')" = "a.ase b.ase " ] ||
      fail "-o $long\\o3 holds: $(ls "$work/o3")"
    rm -rf "$work/o3" && mkdir "$work/o3"
    run "-r -o --preview" -r "$long\\lib" -o "$long\\o3" --preview "$long\\o3"
    [ "$status" = 0 ] || fail "-r -o --preview $long\\o3: exit status $status: $(cat "$work/said.txt")"
    [ "$(cd "$work/o3" && find . -type f | sort | tr '\n' ' ')" = \
      "./a.ase ./a.png ./sub/b.ase ./sub/b.png " ] ||
      fail "-r -o --preview $long\\o3 holds: $(cd "$work/o3" && find . -type f)"
    cmp -s "$work/expected.ase" "$work/o3/sub/b.ase" || fail "o3\\sub\\b.ase is not the Linux file with CR LF"
    run "--textures" painted.gltf -o painted.ase --textures "$long\\tex"
    [ "$status" = 0 ] || fail "--textures $long\\tex: exit status $status: $(cat "$work/said.txt")"
    [ "$(ls "$work/tex")" = "Wood.png" ] || fail "--textures $long\\tex holds: $(ls "$work/tex")"
    grep -qF "*BITMAP \"$dos\\tex\\Wood.png\"" "$work/painted.ase" ||
      fail "the texture is named: $(grep BITMAP "$work/painted.ase")"
    # The messages and the report of a walk below a folder spelled as Windows
    # spells it, with '/' in it too: '\' throughout.
    run "-r Z:" -r "$dos/bad" --report report.json
    [ "$status" = 1 ] || fail "-r $dos/bad: exit status $status: $(cat "$work/said.txt")"
    head -n 1 "$work/said.txt" | grep -qF "ase-export: $dos\\bad\\sub\\Фигура.obj: " ||
      fail "-r $dos/bad said: $(cat "$work/said.txt")"
    tr -d '\r' <"$work/report.json" | grep '^      "input"\|^        "ase"' >"$work/inputs.txt"
    json=$(printf '%s' "$dos" | sed 's/\\/\\\\/g')
    [ "$(cat "$work/inputs.txt")" = "$(printf '%s\n' \
      "      \"input\": \"$json\\\\bad\\\\good.json\"," \
      "        \"ase\": \"$json\\\\bad\\\\good.ase\"," \
      "      \"input\": \"$json\\\\bad\\\\sub\\\\Фигура.obj\"," \
      "        \"ase\": \"$json\\\\bad\\\\sub\\\\Фигура.ase\",")" ] ||
      fail "the report's paths: $(cat "$work/inputs.txt")"
    ;;
  killed)
    need_programs "$ASE_WIN64_DIR/ase-export.exe"
    prepare_wine win64
    need winepath pgrep
    rm -rf "$work"
    mkdir -p "$work/in" "$work/out"
    # A name of its own, by which the test finds the command and its children.
    # (the script's process number in it, so that a run of another
    # checkout's tests at the same time is never taken for this one)
    name=ase-export-killed-$$
    program=$work/$name.exe
    cp "$ASE_WIN64_DIR/ase-export.exe" "$program"
    for i in $(seq 100 399); do cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/in/m$i.json"; done
    temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
    [ -d "$temp" ] || fail "no folder for temporary files: $temp"
    before=$(ls -A "$temp")
    for try in 1 2 3 4 5 6; do
      # Wine runs a program named by a Unix path from start.exe: the command
      # is the process with the arguments, its children those without. It is
      # killed once a child runs. A run that ended before that was seen (Wine
      # now and then fails to start a process on a busy machine) is started
      # again, three times at most.
      for start in 1 2 3 4; do
        [ "$start" -lt 4 ] || fail "try $try: no child was seen in three runs"
        (cd "$work" && exec wine "$program" -r in -o out -j 2 --report report.json \
          >/dev/null 2>&1) &
        started=$!
        seen=""
        while kill -0 "$started" 2>/dev/null; do
          if command=$(pgrep -f "^Z:.*$name\\.exe -r") &&
            pgrep -f "$name\\.exe\"?\$" >/dev/null; then
            seen=1
            break
          fi
          sleep 0.01
        done
        [ -n "$seen" ] && break
        wait "$started"
        timeout 120 wineserver -w
        rm -rf "$work/out" "$work/report.json"
        mkdir -p "$work/out"
      done
      kill -KILL $command
      wait "$started"
      # Every process of the prefix ends, the children with their job objects.
      timeout 120 wineserver -w || fail "try $try: a process of the run went on after the command was killed"
      [ "$(pgrep -c -f "$name\\.exe")" = 0 ] ||
        fail "try $try: a child went on after the command was killed"
      [ "$(ls -A "$temp")" = "$before" ] ||
        fail "try $try: %TEMP% holds: $(ls -A "$temp" | tr '\n' ' ')"
    done
    ;;
  preview)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/sample.json"
    # Where the labels are in a picture of 1200x900: each view's title and
    # the letters of its axis cross, and the summary line at the foot.
    labels="0,0,320,30 600,0,920,30 0,432,320,462 600,432,920,462
      0,340,110,431 600,340,710,431 0,772,110,863 600,772,710,863 0,864,1199,899"
    for by in smoothing material; do
      "$ASE_EXPORT" "$work/sample.json" -o "$work/linux-$by.ase" --preview-by "$by" \
        --preview "$work/linux-$by.png" || fail "the Linux command failed"
      (cd "$work" && timeout 120 wine "$program" sample.json -o "win-$by.ase" --preview-by "$by" \
        --preview "win-$by.png" 2>"err-$by.txt") || fail "--preview-by $by: $(cat "$work/err-$by.txt")"
      # shellcheck disable=SC2086
      "$ASE_PNG_COMPARE" "$work/linux-$by.png" "$work/win-$by.png" 2 $labels ||
        fail "--preview-by $by: the pictures differ"
    done
    ;;
  console)
    program=$ASE_WIN64_DIR/ase-export.exe
    reader=$ASE_WIN64_DIR/tests/win64/console_reader.exe
    need_programs "$program" "$reader"
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work/models"
    start_display
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/models/good.json"
    echo "this is no model" >"$work/models/bad.obj"
    for mode in own shared redirected; do
      rm -rf "$work/out" && mkdir "$work/out"
      # The reader looks at the console once good.ase is written.
      (cd "$work" && timeout 300 wine "$reader" "$mode" 'out\good.ase' "$program" \
        'models\good.json' 'models\bad.obj' -o out -j 1 >"$mode.txt" 2>"$mode.err") ||
        fail "$mode: the reader failed: $(cat "$work/$mode.txt" "$work/$mode.err")"
      tr -d '\r' <"$work/$mode.txt" >"$work/$mode.screen"
      grep -qx "exit 1" "$work/$mode.screen" || fail "$mode: not exit 1: $(cat "$work/$mode.screen")"
    done
    # Its own console: the error and the summary, then the question, and
    # the program waits for the key.
    screen=$work/own.screen
    [ "$(tail -n 3 "$screen")" = "$(printf '%s\n' 'Press any key to close this window' \
      'waited for a key' 'exit 1')" ] || fail "own console: $(cat "$screen")"
    grep -q "ase-export: models.bad\.obj: " "$screen" || fail "own console: no error line: $(cat "$screen")"
    grep -q "ase-export: 1 file written, 1 failed\$" "$screen" ||
      fail "own console: no summary: $(cat "$screen")"
    # A console it shares, as from a command prompt: the same lines, no
    # question.
    grep -q "ase-export: 1 file written, 1 failed\$" "$work/shared.screen" ||
      fail "shared console: no summary: $(cat "$work/shared.screen")"
    for mode in shared redirected; do
      ! grep -q "Press any key" "$work/$mode.screen" && ! grep -q "waited" "$work/$mode.screen" ||
        fail "$mode: it asked for a key: $(cat "$work/$mode.screen")"
    done
    ;;
  screen)
    program=$ASE_WIN64_DIR/ase-export.exe
    reader=$ASE_WIN64_DIR/tests/win64/console_reader.exe
    need_programs "$program" "$reader"
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work/models" "$work/out"
    start_display
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/models/good.json"
    : >"$work/models/Фигура.json"
    bad='ase-export: models\Фигура.json: the file is empty'
    # A batch, sharing the reader's console, as from a command prompt: its
    # progress line shows first, then gives way to the lines.
    (cd "$work" && timeout 300 wine "$reader" shared 'out\good.ase' "$program" \
      'models\good.json' 'models\Фигура.json' -o out -j 1 >batch.txt 2>batch.err) ||
      fail "batch: the reader failed: $(cat "$work/batch.txt" "$work/batch.err")"
    [ "$(tr -d '\r' <"$work/batch.txt")" = "$(printf '%s\n' "$bad" \
      'ase-export: 1 file written, 1 failed' 'exit 1')" ] ||
      fail "batch: the console shows: $(cat -v "$work/batch.txt")"
    # A lone file, whose child writes to the console itself.
    (cd "$work" && timeout 300 wine "$reader" shared 'out\none.ase' "$program" \
      'models\Фигура.json' -o 'out\none.ase' >lone.txt 2>lone.err) ||
      fail "lone: the reader failed: $(cat "$work/lone.txt" "$work/lone.err")"
    [ "$(tr -d '\r' <"$work/lone.txt")" = "$(printf '%s\n' "$bad" 'exit 1')" ] ||
      fail "lone: the console shows: $(cat -v "$work/lone.txt")"
    # The report on standard output, the console: its paths as their
    # characters too.
    (cd "$work" && timeout 300 wine "$reader" shared 'out\none.ase' "$program" \
      'models\Фигура.json' -o 'out\none.ase' --report - >report.txt 2>report.err) ||
      fail "report: the reader failed: $(cat "$work/report.txt" "$work/report.err")"
    tr -d '\r' <"$work/report.txt" | grep -qxF '      "input": "models\\Фигура.json",' ||
      fail "report: the console shows: $(cat -v "$work/report.txt")"
    # Into a file: the UTF-8 bytes.
    (cd "$work" && timeout 300 wine "$program" 'models\good.json' 'models\Фигура.json' \
      -o out -j 1 2>redirected.txt)
    [ "$(cat "$work/redirected.txt")" = "$(printf '%s\n' "$bad" 'ase-export: 1 file written, 1 failed')" ] ||
      fail "redirected: $(cat -v "$work/redirected.txt")"
    # "/?" as Windows programs are asked for help.
    "$ASE_EXPORT" --help >"$work/help.txt" || fail "the Linux command's --help failed"
    (cd "$work" && timeout 120 wine "$program" '/?' >asked.txt 2>asked.err) ||
      fail "/? failed: $(cat "$work/asked.err")"
    cmp -s "$work/help.txt" "$work/asked.txt" ||
      fail "/? printed: $(diff "$work/help.txt" "$work/asked.txt" | head -n 5)"
    ;;
  msi)
    msi=$ASE_WIN64_DIR/packages/ase-export-$ASE_VERSION-win64.msi
    zip=$ASE_WIN64_DIR/packages/ase-export-$ASE_VERSION-win64.zip
    reader=$ASE_WIN64_DIR/tests/win64/console_reader.exe
    need_programs "$msi" "$zip" "$reader"
    need unzip
    rm -rf "$work"
    mkdir -p "$work/models/folder"
    # A prefix of its own, so that what the installer does shows alone.
    WINEPREFIX=$work/wineprefix
    prepare_wine win64
    need msiinfo
    # The Start menu's links make no menu entries of this machine's desktop.
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
    start_display
    registry=$WINEPREFIX/system.reg
    installed=$WINEPREFIX/drive_c/Program\ Files/ase-export
    (cd "$work" && timeout 300 wine msiexec /i "$msi" /qn) || fail "msiexec /i failed"
    timeout 60 wineserver -w
    # The zip's files, the program the same bytes.
    unzip -Z1 "$zip" | sed -n "s|^ase-export-$ASE_VERSION-win64/\(..*\)|\1|p" | sort >"$work/zip.txt"
    (cd "$installed" && ls | sort) >"$work/installed.txt" || fail "nothing in Program Files"
    diff "$work/zip.txt" "$work/installed.txt" >"$work/files.diff" ||
      fail "Program Files holds other files than the zip: $(cat "$work/files.diff")"
    cmp -s "$ASE_WIN64_DIR/ase-export.exe" "$installed/ase-export.exe" ||
      fail "the installed program is not the one built"
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
      tr -d '\r' >"$work/path.txt"
    grep -q ';C:\\Program Files\\ase-export\\$' "$work/path.txt" ||
      fail "the folder is not at the end of PATH: $(cat "$work/path.txt")"
    # The Start menu: a command prompt opened on the program's help, and the
    # README.
    menu=$(find "$WINEPREFIX/drive_c" -type d -path '*/Start Menu/Programs/ase-export' | head -n 1)
    [ -n "$menu" ] || fail "no ase-export folder in the Start menu"
    [ "$(cd "$menu" && ls | sort | tr '\n' '|')" = 'ase-export README.lnk|ase-export command prompt.lnk|' ] ||
      fail "the Start menu's folder holds: $(ls "$menu")"
    msiinfo export "$msi" Shortcut | tr -d '\r' |
      awk -F'\t' 'NR > 3 { print $1 "|" $5 "|" $6 "|" $12 }' | sort >"$work/shortcuts.txt"
    [ "$(cat "$work/shortcuts.txt")" = "$(printf '%s\n' \
      'CommandPrompt|[System64Folder]cmd.exe|/k "[INSTALLDIR]ase-export.exe" --help|PersonalFolder' \
      'Readme|[INSTALLDIR]README.txt||')" ] || fail "the Start menu's links: $(cat "$work/shortcuts.txt")"
    # The prompt's command as cmd runs it, with /c for /k.
    (cd "$work" && timeout 120 wine cmd /c 'C:\Program Files\ase-export\ase-export.exe' --help) |
      tr -d '\r' | head -n 1 >"$work/prompt.txt"
    grep -q '^usage: ase-export ' "$work/prompt.txt" || fail "the prompt's command printed: $(cat "$work/prompt.txt")"
    # One "Convert to ASE" per format the program reads, but its own and
    # mesh.xml (whose last part, xml, is there).
    wine "$installed/ase-export.exe" --formats | tr -d '\r' | grep -vx 'ase\|mesh\.xml' |
      sort >"$work/formats.txt"
    [ "$(wc -l <"$work/formats.txt")" -gt 50 ] || fail "--formats listed: $(cat "$work/formats.txt")"
    sed -n 's/^\[Software\\\\Classes\\\\SystemFileAssociations\\\\\.\(.*\)\\\\shell\\\\ase-export\.convert\\\\command\] .*/\1/p' \
      "$registry" | sort >"$work/keys.txt"
    diff "$work/formats.txt" "$work/keys.txt" >"$work/keys.diff" ||
      fail "the right-click entries are not those of --formats: $(cat "$work/keys.diff")"
    for key in 'SystemFileAssociations\.json' 'SystemFileAssociations\.obj' 'Directory'; do
      wine reg query "HKCR\\$key\\shell\\ase-export.convert" /s | tr -d '\r' |
        sed -n 's/^    \(.*\)$/\1/p' >"$work/entry.txt"
      case $key in
        Directory) title="Convert folder to ASE" option="-r " ;;
        *) title="Convert to ASE" option="" ;;
      esac
      expected=$(printf '%s\n' "(Default)    REG_SZ    $title" \
        'Icon    REG_SZ    "C:\Program Files\ase-export\ase-export.exe"' \
        "(Default)    REG_SZ    \"C:\\Program Files\\ase-export\\ase-export.exe\" $option\"%1\"")
      [ "$(cat "$work/entry.txt")" = "$expected" ] || fail "$key: $(cat "$work/entry.txt")"
    done
    # The right-click commands as Explorer runs them: the program with a
    # console of its own, the file or folder for %1.
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/models/sample.json"
    cp "$ASE_SOURCE_DIR/samples/sample.json" "$work/models/folder/b.json"
    "$ASE_EXPORT" "$ASE_SOURCE_DIR/samples/sample.json" -o "$work/linux.ase" ||
      fail "the Linux command failed"
    sed 's/$/\r/' "$work/linux.ase" >"$work/expected.ase"
    program='C:\Program Files\ase-export\ase-export.exe'
    (cd "$work" && timeout 300 wine "$reader" own 'models\sample.ase' "$program" \
      "Z:$work/models/sample.json" >file.txt 2>&1) || fail "the file's command: $(cat "$work/file.txt")"
    (cd "$work" && timeout 300 wine "$reader" own 'models\folder\b.ase' "$program" -r \
      "Z:$work/models/folder" >folder.txt 2>&1) || fail "the folder's command: $(cat "$work/folder.txt")"
    for run in file folder; do
      [ "$(tr -d '\r' <"$work/$run.txt" | tail -n 2)" = "$(printf 'waited for a key\nexit 0')" ] ||
        fail "the $run's command did not wait in its window: $(cat "$work/$run.txt")"
    done
    for ase in sample folder/b; do
      cmp -s "$work/expected.ase" "$work/models/$ase.ase" || fail "$ase.ase is not the Linux file with CR LF"
    done
    # Removed: the files, the folder, every key, the PATH entry.
    (cd "$work" && timeout 300 wine msiexec /x "$msi" /qn) || fail "msiexec /x failed"
    timeout 60 wineserver -w
    [ ! -e "$installed" ] || fail "Program Files still holds: $(ls -A "$installed")"
    [ -z "$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/ase-export*')" ] ||
      fail "the Start menu still holds ase-export"
    ! grep -qi 'ase-export' "$registry" ||
      fail "the registry still names ase-export: $(grep -i 'ase-export' "$registry" | head -n 5)"
    ;;
  md3)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    need perl
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work"
    # The angle codes on which glibc's and mingw-w64's sinf or cosf differ
    # (by one unit in the last place), and two on which they agree.
    perl "$ASE_SOURCE_DIR/tests/win64/md3-normals.pl" 0 51 74 80 94 107 124 128 204 205 207 \
      >"$work/normals.md3" || fail "the MD3 file could not be made"
    "$ASE_EXPORT" "$work/normals.md3" -o "$work/linux.ase" || fail "the Linux command failed"
    (cd "$work" && timeout 120 wine "$program" normals.md3 -o windows.ase 2>err.txt) ||
      fail "ase-export.exe failed: $(cat "$work/err.txt")"
    [ "$(grep -c MESH_VERTEXNORMAL "$work/linux.ase")" -gt 5000 ] || fail "too few normals in linux.ase"
    sed 's/$/\r/' "$work/linux.ase" >"$work/expected.ase"
    cmp -s "$work/expected.ase" "$work/windows.ase" ||
      fail "not the Linux file with CR LF: $(tr -d '\r' <"$work/windows.ase" | diff "$work/linux.ase" - | head -n 6)"
    ;;
  draco)
    program=$ASE_WIN64_DIR/ase-export.exe
    model=/usr/share/assimp/models/glTF2/draco/2CylinderEngine.gltf
    need_programs "$program"
    if [ ! -f "$model" ]; then
      [ "${ASE_REQUIRE_WIN64:-}" = 1 ] && fail "$model is missing (assimp-testmodels)"
      skip "$model is missing (assimp-testmodels)"
    fi
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work"
    "$ASE_EXPORT" "$model" -o "$work/linux.ase" || fail "the Linux command failed"
    (cd "$work" && timeout 120 wine "$program" "Z:$model" -o windows.ase 2>err.txt) ||
      fail "ase-export.exe failed: $(cat "$work/err.txt")"
    sed 's/$/\r/' "$work/linux.ase" | cmp -s - "$work/windows.ase" ||
      fail "not the Linux file with CR LF"
    ;;
  bench)
    program=$ASE_WIN64_DIR/ase-export.exe
    need_programs "$program"
    [ -n "${ASE_BENCH:-}" ] || skip "ase-bench is not built (it needs libassimp-dev)"
    prepare_wine win64
    rm -rf "$work"
    mkdir -p "$work"
    timeout 600 "$ASE_BENCH" --smoke --out-dir "$work" --windows-command "$program" \
      --wine64-prefix "$WINEPREFIX" >"$work/out.txt" 2>&1 ||
      fail "ase-bench failed: $(tail -n 3 "$work/out.txt")"
    grep -qx "the Windows command's file is the Linux command's with CR LF" "$work/out.txt" ||
      fail "no word of the Windows command's file: $(tail -n 3 "$work/out.txt")"
    ;;
  zip)
    zip=$ASE_WIN64_DIR/packages/ase-export-$ASE_VERSION-win64.zip
    need_programs "$zip"
    need unzip x86_64-w64-mingw32-objdump strings
    rm -rf "$work"
    mkdir -p "$work/unpacked"
    unzip -q "$zip" -d "$work/zipped" || fail "cannot unpack $zip"
    # One folder, whose name says what it is.
    folder=ase-export-$ASE_VERSION-win64
    [ "$(ls -A "$work/zipped")" = "$folder" ] && [ -d "$work/zipped/$folder" ] ||
      fail "the zip does not hold one folder $folder: $(ls -A "$work/zipped")"
    rmdir "$work/unpacked" && mv "$work/zipped/$folder" "$work/unpacked"
    expected="ase-export.exe COPYING.MinGW-w64-runtime.txt COPYING.RUNTIME.txt COPYING.assimp.txt
      COPYING.cairo.txt COPYING.draco.txt COPYING.libpng.txt COPYING.meshoptimizer.txt COPYING.minizip.txt
      COPYING.nlohmann-json.txt COPYING.pixman.txt COPYING.qhull.txt COPYING.stb.txt
      COPYING.utf8cpp.txt COPYING.zlib.txt LICENSE.txt README.txt"
    [ "$(cd "$work/unpacked" && ls | sort)" = "$(printf '%s\n' $expected | sort)" ] ||
      fail "the zip holds: $(cd "$work/unpacked" && ls)"
    for text in "$work"/unpacked/*.txt; do
      [ -s "$text" ] || fail "$text is empty"
      # Every line ends in CR LF.
      [ "$(tr -cd '\n' <"$text" | wc -c)" = "$(grep -c "$(printf '\r')\$" "$text")" ] ||
        fail "$text has a line without CR LF"
    done
    for text in PowerShell "ase-export-$ASE_VERSION-win64.msi" "Convert to ASE" "PATH" \
      "stays open until a key is pressed" "32,767 characters" "@list.txt" "--files-from" \
      "-q prints errors only"; do
      grep -qF -- "$text" "$work/unpacked/README.txt" || fail "README.txt says nothing of $text"
    done
    imports=$(x86_64-w64-mingw32-objdump -p "$work/unpacked/ase-export.exe" |
      sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
    # The read roots open a file from its folder through NTDLL: all Windows'
    # own. GDI32 and USER32, through which Cairo draws its fonts, are
    # delay-loaded; SHELL32 and ADVAPI32 (which libssp's stack guard asked
    # for random bytes) are not linked: each would load the others into
    # every process the command starts.
    [ "$imports" = "KERNEL32.DLL MSVCRT.DLL NTDLL.DLL " ] ||
      fail "it imports $imports"
    for dll in GDI32.dll USER32.dll; do
      strings "$work/unpacked/ase-export.exe" | grep -qx "$dll" ||
        fail "$dll is not among its delay-loaded DLLs"
    done
    prepare_wine win64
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
