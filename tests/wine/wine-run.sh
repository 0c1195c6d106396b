#!/usr/bin/env bash
# Runs a Windows program inside the rig's prefix and X display: wine-run.sh RIGDIR PROGRAM [ARGS...]
set -euo pipefail
rig=$(realpath -m "$1"); shift
source "$(dirname "$0")/wine-env.sh"
[ -f "$rig/display" ] && export DISPLAY=$(cat "$rig/display")
exec "$WINE" "$@"
