#!/bin/sh
# The date that the packages and the manual page carry, in seconds since
# 1970: $SOURCE_DATE_EPOCH when it is set, else the commit time of the source
# folder's last commit (so that one commit built twice gives the same bytes),
# else none (outside a git checkout the tools take the time of the build).
# usage: source-date.sh SOURCE_DIR              prints it (or nothing)
#        source-date.sh SOURCE_DIR COMMAND...   runs COMMAND with it set
set -u
sourceDir=$1
shift
date=${SOURCE_DATE_EPOCH:-$(git -C "$sourceDir" log -1 --format=%ct 2>/dev/null)}
if [ $# -eq 0 ]; then
  [ -z "$date" ] || echo "$date"
  exit 0
fi
[ -z "$date" ] || export SOURCE_DATE_EPOCH="$date"
exec "$@"
