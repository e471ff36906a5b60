#!/bin/sh
# Runs ase-export (the path in $ASE_EXPORT) with the given arguments for
# help2man, with the few lines of its help that help2man would misread put
# in the forms it knows: "Usage:" and "  or:" for the synopsis, and a line
# "*Exit status*" that opens a section of that name.
set -eu
text=$("$ASE_EXPORT" "$@")
printf '%s\n' "$text" | sed -e '1s/^usage:/Usage:/' \
  -e 's/^       ase-export /  or:  ase-export /' \
  -e 's/^Exit status: /*Exit status*\n/'
