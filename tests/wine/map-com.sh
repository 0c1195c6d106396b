#!/usr/bin/env bash
# Maps a COM port of the rig's prefix to a Unix device (or a link to one):
#   map-com.sh RIGDIR COM1 /path/to/device
# The registry entry keeps the mapping across Wine restarts; the dosdevices
# link makes it take effect in a server that is already running.
set -euo pipefail
rig=$(realpath -m "$1")
port=$2
target=$3
WINEDEBUG=-all
source "$(dirname "$0")/wine-env.sh"
"$WINE" reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$target" /f >/dev/null 2>&1 </dev/null
lower=$(tr '[:upper:]' '[:lower:]' <<<"$port")
ln -sfn "$target" "$WINEPREFIX/dosdevices/$lower"
