#!/usr/bin/env bash
# The Wine rig: a fresh prefix and an X server of its own, in a folder of the build tree. The
# prefix is win32 for the module, or win64 for the 64-bit test build where LMT_WINEARCH=win64.
#   rig.sh setup RIGDIR [DEPTH]  make the prefix, set its registry, start Xvfb and a persistent
#                                wineserver; DEPTH is the screen's bits per pixel, 24 (default)
#                                or 8 for a palette display of 256 colours; a win64 prefix set up
#                                with LMT_RIG_NO_TWAIN32=1 is as 64-bit Windows is: its 64-bit
#                                TWAIN_32.DLL is removed and Wine's builtin one disabled there
#   rig.sh start RIGDIR [DEPTH]  the same for a prefix that setup made before, kept as it is
#   rig.sh stop RIGDIR           stop the wineserver and the Xvfb that setup or start started
# With LMT_RIG_DISPLAY naming an X display that answers, setup and start use it and start no Xvfb.
#   rig.sh can-run               whether this machine runs the Wine of LMT_WINEARCH (win32 by
#                                default); when it does not, says why and exits 77 (the tests'
#                                "skipped")
set -euo pipefail
cmd=$1

# Wine's loader for a win32 prefix is a 32-bit x86 program: a kernel without 32-bit support (or
# with it switched off) refuses to start it, and none of the 32-bit module's tests can run.
can_run() {
  local loader=/usr/lib/wine/wine bits=32 out
  if [ "${LMT_WINEARCH:-win32}" = win64 ]; then loader=/usr/lib/wine/wine64 bits=64; fi
  if [ ! -x "$loader" ]; then
    echo "rig: Wine's $bits-bit loader $loader is not installed (scripts/install-deps.sh installs it)" >&2
    return 77
  fi
  if ! out=$("$loader" --version 2>&1); then
    echo "rig: this machine cannot run $bits-bit x86 programs (${out##*: }), so Wine cannot run the" \
         "$bits-bit module here" >&2
    return 77
  fi
}
if [ "$cmd" = can-run ]; then can_run; exit $?; fi

rig=$(realpath -m "$2")
depth=${3:-24}
case $depth in 8|16|24) ;; *) echo "rig: screen depth $depth is not 8, 16 or 24" >&2; exit 2 ;; esac
WINEDEBUG=-all

start_xvfb() {
  local n
  rm -f "$rig/xvfb.pid"
  if [ -n "${LMT_RIG_DISPLAY:-}" ]; then echo "$LMT_RIG_DISPLAY" >"$rig/display"; return 0; fi
  for n in $(seq 91 160); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1024x768x$depth -nolisten tcp >"$rig/xvfb.log" 2>&1 </dev/null &
    local pid=$!
    for _ in $(seq 1 50); do
      # The display is ours only if our server holds its lock: another rig may have started at the same number.
      if [ -e /tmp/.X11-unix/X$n ] && [ "$(tr -d ' \n' </tmp/.X$n-lock 2>/dev/null)" = "$pid" ]; then
        echo $pid >"$rig/xvfb.pid"; echo ":$n" >"$rig/display"; return 0
      fi
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    kill $pid 2>/dev/null || true
  done
  echo "rig: no X display could be started" >&2
  return 1
}

# A persistent server, primed, with its output away from any pipe of ctest's.
start_server() {
  wineserver -p >/dev/null 2>&1 </dev/null
  "$WINE" wineboot >/dev/null 2>&1 </dev/null
}

case $cmd in
  setup)
    can_run || exit $?
    "$0" stop "$rig" || true
    rm -rf "$rig/prefix" "$rig/arch" "$rig/no-twain32"
    mkdir -p "$rig"
    source "$(dirname "$0")/wine-env.sh"
    echo "$WINEARCH" >"$rig/arch"
    start_xvfb
    export DISPLAY=$(cat "$rig/display")
    "$WINE" wineboot -i >"$rig/wineboot.log" 2>&1 </dev/null
    cat >"$rig/rig.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"gphoto2.ds"=""

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="alsa"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    # On a palette display Wine's palette follows the realised logical palettes only with a
    # colour map of its own, as a palette device does on Windows.
    if [ "$depth" -le 8 ]; then printf '"PrivateColorMap"="Y"\n' >>"$rig/rig.reg"; fi
    "$WINE" regedit /S "$("$WINE" winepath -w "$rig/rig.reg")" >/dev/null 2>&1 </dev/null
    wineserver -w
    start_server
    if [ "${LMT_RIG_NO_TWAIN32:-}" = 1 ] && [ "$WINEARCH" = win64 ]; then
      rm -f "$WINEPREFIX/drive_c/windows/system32/twain_32.dll"
      touch "$rig/no-twain32"
    fi
    echo "rig ready: prefix $WINEPREFIX display $DISPLAY depth $depth"
    ;;
  start)
    can_run || exit $?
    [ -d "$rig/prefix" ] && [ -f "$rig/arch" ] || { echo "rig: $rig holds no prefix to start" >&2; exit 1; }
    "$0" stop "$rig" || true
    source "$(dirname "$0")/wine-env.sh"
    start_xvfb
    export DISPLAY=$(cat "$rig/display")
    start_server
    echo "rig ready: prefix $WINEPREFIX (kept) display $DISPLAY depth $depth"
    ;;
  stop)
    if [ -d "$rig/prefix" ]; then (source "$(dirname "$0")/wine-env.sh"; wineserver -k >/dev/null 2>&1) || true; fi
    if [ -f "$rig/xvfb.pid" ]; then
      kill "$(cat "$rig/xvfb.pid")" 2>/dev/null || true
      rm -f "$rig/xvfb.pid"
    fi
    ;;
  *) echo "usage: rig.sh setup RIGDIR [DEPTH] | rig.sh start RIGDIR [DEPTH] | rig.sh stop RIGDIR" >&2; exit 2 ;;
esac
