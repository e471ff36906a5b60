#!/bin/sh
# One test of ase-export.exe, the command for 64-bit Windows, run by ctest
# (see CMakeLists.txt).
# usage: win64-test.sh CASE
#   files   the file layer: names in several scripts, '\' and '/', long and
#           UNC paths, one file however spelled, outputs differing in case
# Environment (set by ctest): ASE_WIN64_DIR (the cross build),
# ASE_SOURCE_DIR, ASE_TEST_DIR (scratch space), WINEPREFIX.
# Exit status 0 passed, 1 failed, 77 skipped because a tool or the cross
# build is missing.
set -u

testCase=$1
work=$ASE_TEST_DIR/$testCase

. "$ASE_SOURCE_DIR/tests/support/script-test.sh"

fail() {
  echo "FAILED: $*"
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
    timeout 300 wine "$program" 'Z:'"$scratch" 'Z:'"$scratch"'\globs\*.glob' \
      'Z:'"$scratch"'\globs\none*.glob' || fail "files_tests.exe failed"
    # The names as the Linux file system holds them: the same UTF-8.
    for name in "Модель.ase" "模型.ase" "tank 🚀.ase" "αβ üß.ase"; do
      [ "$(cat "$scratch/$name" 2>/dev/null)" = "$name" ] || fail "$name is not on the disk as written"
    done
    ;;
  *)
    fail "unknown case $testCase"
    ;;
esac
exit 0
