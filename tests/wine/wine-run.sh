#!/usr/bin/env bash
# Runs a Windows program inside the rig's prefix and X display: wine-run.sh RIGDIR PROGRAM [ARGS...]
set -euo pipefail
rig=$(realpath -m "$1"); shift
export WINEPREFIX=$rig/prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="gphoto2.ds=d;sane.ds=n;mscoree,mshtml="
[ -f "$rig/display" ] && export DISPLAY=$(cat "$rig/display")
exec wine "$@"
