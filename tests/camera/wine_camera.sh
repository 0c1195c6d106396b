#!/usr/bin/env bash
# Runs the Windows camera stack test under Wine on COM1 mapped to the emulator:
#   wine_camera.sh RIGDIR EMULATOR TESTEXE WORKDIR [emulator options...]
# Makes a small card, starts the emulator on it, maps COM1 to its pty, runs the
# test, and stops the emulator by its process id.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); emulator=$2; exe=$3; work=$(realpath -m "$4"); shift 4
rm -rf "$work"; mkdir -p "$work/card/RI97/CTG_0001"
for i in 1 2 3 4 5 6 7; do
  head -c $((1000 * i + 17)) /dev/urandom >"$work/card/RI97/CTG_0001/AUT_000$i.JPG"
  head -c 300 /dev/urandom >"$work/card/RI97/CTG_0001/THM_000$i.JPG"
done
head -c 20000 /dev/urandom >"$work/card/RI97/CTG_0001/BIG.JPG"
cp "$work/card/RI97/CTG_0001/BIG.JPG" "$work/expected.bin"
link=$rig/com1-camera
"$emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" "$@" >"$work/emulator.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$here/../wine/map-com.sh" "$rig" COM1 "$link"
"$here/../wine/wine-run.sh" "$rig" "$exe" "$work" 
rc=$?
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
exit $rc
