#!/bin/sh
# Runs a command with a quiet Wine of a 32-bit prefix of its own, made on
# first use.
# usage: scripts/with-wine.sh PREFIX COMMAND [ARGUMENT...]
set -eu
prefix=$1
shift
mkdir -p "$prefix"
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEPREFIX WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  timeout 600 wineboot -i >"$WINEPREFIX.log" 2>&1 || {
    echo "wineboot failed (see $WINEPREFIX.log)" >&2
    exit 1
  }
  timeout 120 wineserver -w
fi
status=0
"$@" || status=$?
timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
exit $status
