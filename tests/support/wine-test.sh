# Helpers shared by the tests that run Windows programs under Wine
# (tests/windows/windows-test.sh, the plug-in module, 32-bit;
# tests/win64/win64-test.sh, the command, 64-bit). Sourced after
# script-test.sh, by a script that defines fail() and sets work (its scratch
# folder), ASE_TEST_DIR and WINEPREFIX.

xvfbPid=""
hostPid=""

# Skips the test unless the cross compiler $1 is installed and every file
# named after the first three is built. Where the environment variable named
# $2 is 1 (make check sets it once it has made them) a missing file fails the
# test instead; $3 is the make target that builds the files.
need_cross_built() {
  compiler=$1 requiredBy=$2 target=$3
  shift 3
  need "$compiler"
  for file in "$@"; do
    [ -f "$file" ] && continue
    [ "$(eval "printf %s \"\${$requiredBy:-}\"")" = 1 ] &&
      fail "$file is missing: build it with make $target"
    skip "$file is not built (make $target builds it)"
  done
}

# Ends what a test started: the program it left running in the background
# ($hostPid), the X display ($xvfbPid) and then every Wine process of the
# prefix, waited for a minute before they are killed.
cleanup() {
  [ -n "$hostPid" ] && kill "$hostPid" 2>/dev/null
  [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null 2>&1; then
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
  fi
}

# A quiet Wine with a prefix of its own for the architecture $1 (win32 or
# win64), made on first use, and cleaned up at the script's exit.
prepare_wine() {
  need wine wineserver timeout
  if [ "$1" = win64 ]; then
    [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || skip "wine64 is not installed"
  fi
  export WINEDEBUG=-all WINEARCH="$1" WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  trap cleanup EXIT
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    timeout 600 wineboot -i >"$ASE_TEST_DIR/wineboot.log" 2>&1 ||
      fail "wineboot failed (see $ASE_TEST_DIR/wineboot.log)"
    timeout 120 wineserver -w
  fi
}

# An X display of its own for Wine's windows, in DISPLAY; the tools named
# are needed beside Xvfb.
start_display() {
  need Xvfb "$@"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfbPid=$!
  tries=0
  until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    [ $tries -le 300 ] || fail "Xvfb did not start (see $work/xvfb.log)"
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
}

# The file $1 without the line that glibc's loader now and then writes as one
# of Wine's own processes ends on a busy machine ("Inconsistency detected by
# ld.so: dl-fini.c: ..."), which no Windows program writes.
without_wine_noise() {
  grep -v '^Inconsistency detected by ld\.so: ' "$1"
}
