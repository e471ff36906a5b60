#!/bin/sh
# Runs the Windows build's ase-export.exe (ASE_WIN64_EXE) under a quiet Wine
# with the arguments given, its exit status passed on: the command under
# test of win64.command, which runs the command's tests against it.
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
exec wine "$ASE_WIN64_EXE" "$@"
