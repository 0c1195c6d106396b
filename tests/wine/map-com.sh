#!/usr/bin/env bash
# Maps COM ports of the rig's prefix to Unix devices (or links to them), any of COM1 to COM255:
#   map-com.sh RIGDIR [--only] COMn /path/to/device [COMn /path/to/device]...
# The registry entry under HKLM\Software\Wine\Ports keeps a mapping across Wine restarts; the
# dosdevices link makes it take effect in a server that is already running; and the port is
# listed under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM ("\Device\Serial<n-1>" = "COMn"), as Wine lists
# its mapped ports when it starts. With --only the mapped ports are the only ones the prefix has:
# every earlier mapping of the prefix, and every port Wine found on the host, is removed first.
set -euo pipefail
rig=$(realpath -m "$1")
shift
only=0
if [ "${1:-}" = --only ]; then only=1; shift; fi
if { [ $# -eq 0 ] && [ "$only" = 0 ]; } || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: map-com.sh RIGDIR [--only] COMn DEVICE [COMn DEVICE]..." >&2
  exit 2
fi
WINEDEBUG=-all
source "$(dirname "$0")/wine-env.sh"
if [ "$only" = 1 ]; then
  "$WINE" reg delete 'HKLM\Software\Wine\Ports' /f >/dev/null 2>&1 </dev/null || true
  "$WINE" reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /va /f >/dev/null 2>&1 </dev/null || true
  # Only the prefix's own links of COM ports, which Wine or this script made.
  find "$WINEPREFIX/dosdevices" -maxdepth 1 -type l -regex '.*/com[0-9]+' -delete
fi
[ $# -gt 0 ] || exit 0
reg=$rig/map-com.reg
{
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
  for ((i = 1; i <= $#; i += 2)); do
    port=${!i}; j=$((i + 1)); target=${!j}
    printf '"%s"="%s"\n' "$port" "${target//\\/\\\\}"
  done
  printf '\n[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\n'
  for ((i = 1; i <= $#; i += 2)); do
    port=${!i}; n=${port#[Cc][Oo][Mm]}
    printf '"\\\\Device\\\\Serial%d"="%s"\n' "$((n - 1))" "$(tr '[:lower:]' '[:upper:]' <<<"$port")"
  done
} >"$reg"
"$WINE" regedit /S "$("$WINE" winepath -w "$reg")" >/dev/null 2>&1 </dev/null
for ((i = 1; i <= $#; i += 2)); do
  port=${!i}; j=$((i + 1)); target=${!j}
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$port")
  ln -sfn "$target" "$WINEPREFIX/dosdevices/$lower"
done
