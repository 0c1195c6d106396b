#!/usr/bin/env bash
# Runs the requests test under Wine with the emulator on a COM port, and drives D: and E:
# pointing at folders of the run:
#   requests_wine.sh RIGDIR TOOLS TESTEXE WORKDIR PORT MODULE FILTER [emulator options...]
# PORT is COM1..COM4 for the emulator, or "none". The other COM ports lead nowhere. The test
# makes the camera go silent by creating WORKDIR/pull-camera and answer again with
# WORKDIR/plug-camera; the emulator is stopped by its process id at the end.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); tools=$(realpath -m "$2"); exe=$3; work=$(realpath -m "$4"); port=$5; module=$6
filter=$7; shift 7
rm -rf "$work"; mkdir -p "$work/d" "$work/e" "$work/cards"
dosdevices=$rig/prefix/dosdevices
ln -sfn "$work/d" "$dosdevices/d:"
ln -sfn "$work/e" "$dosdevices/e:"
# Picture folders the test moves onto the drives when it needs them.
"$tools/cardgen/cardgen" card "$work/cards/d" 4 >/dev/null
"$tools/cardgen/cardgen" first "$work/cards/e" 3 >/dev/null
for p in COM1 COM2 COM3 COM4; do "$here/../wine/map-com.sh" "$rig" "$p" "$work/no-port-$p"; done

pid=; watcher=
if [ "$port" != none ]; then
  "$tools/cardgen/cardgen" card "$work/card" 6 >/dev/null
  link=$rig/requests-camera
  rm -f "$link"
  "$tools/emulator/camera_emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" --no-pace "$@" \
    >"$work/emulator.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
  "$here/../wine/map-com.sh" "$rig" "$port" "$link"
  (
    while kill -0 "$pid" 2>/dev/null; do
      if [ -e "$work/pull-camera" ]; then rm -f "$work/pull-camera"; kill -STOP "$pid"; touch "$work/camera-pulled"; fi
      if [ -e "$work/plug-camera" ]; then rm -f "$work/plug-camera"; kill -CONT "$pid"; touch "$work/camera-plugged"; fi
      sleep 0.05
    done
  ) &
  watcher=$!
fi

"$here/../wine/wine-run.sh" "$rig" "$exe" "$module" "$work" --gtest_filter="$filter"
rc=$?

if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null; fi
if [ -n "$pid" ]; then kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
rm -f "$dosdevices/d:" "$dosdevices/e:"
exit $rc
