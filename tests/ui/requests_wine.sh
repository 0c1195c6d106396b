#!/usr/bin/env bash
# Runs the requests test under Wine with the emulator on a COM port, and drives D: and E:
# pointing at folders of the run:
#   requests_wine.sh RIGDIR TOOLS TESTEXE WORKDIR PORTS MODULE FILTER [emulator options...]
# PORTS is the emulator's port (COM1 to COM255, or "none"), alone or followed by the prefix's
# other ports, comma-separated: "COMn", a port the system lists that leads nowhere, or
# "COMn=silent", a port that opens and where a camera emulator hears and answers nothing (its
# log WORKDIR/silent-COMn.log), or "COMn=busy", a port that a test can hold open as another
# program would: an empty file, WORKDIR/busy-COMn (Wine refuses a second open of a file held
# without sharing, as Windows refuses a port another program has open). The prefix then has those ports only (the emulator's and the
# others); a port alone has COM1 to COM4 leading nowhere beside it. The emulator's port number is
# written to WORKDIR/camera-port. The test makes the camera go silent by creating
# WORKDIR/pull-camera and answer again with WORKDIR/plug-camera; every emulator is stopped by its
# process id at the end.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); tools=$(realpath -m "$2"); exe=$3; work=$(realpath -m "$4"); ports=$5; module=$6
filter=$7; shift 7
rm -rf "$work"; mkdir -p "$work/d" "$work/e" "$work/cards"
dosdevices=$rig/prefix/dosdevices
ln -sfn "$work/d" "$dosdevices/d:"
ln -sfn "$work/e" "$dosdevices/e:"
# Picture folders the test moves onto the drives when it needs them.
"$tools/cardgen/cardgen" card "$work/cards/d" 4 >/dev/null
"$tools/cardgen/cardgen" first "$work/cards/e" 3 >/dev/null
IFS=, read -r port others <<<"$ports"
[ -n "$others" ] || others=COM1,COM2,COM3,COM4
echo "${port#COM}" >"$work/camera-port"
mapping=(); silent=(); silent_pids=()
for p in ${others//,/ }; do
  name=${p%%=*}
  [ "$name" = "$port" ] && continue
  if [ "$p" = "$name=silent" ]; then
    silent+=("$name")
    mapping+=("$name" "$rig/requests-silent-$name")
  elif [ "$p" = "$name=busy" ]; then
    : >"$work/busy-$name"
    mapping+=("$name" "$work/busy-$name")
  else
    mapping+=("$name" "$work/no-port-$name")
  fi
done
"$here/../wine/map-com.sh" "$rig" --only "${mapping[@]}"
mkdir -p "$work/silent-card"
for name in "${silent[@]}"; do
  rm -f "$rig/requests-silent-$name"
  "$tools/emulator/camera_emulator" --card "$work/silent-card" --link "$rig/requests-silent-$name" --silent \
    --log "$work/silent-$name.log" >"$work/silent-$name.out" 2>&1 &
  silent_pids+=($!)
done
for name in "${silent[@]}"; do
  for _ in $(seq 1 100); do [ -L "$rig/requests-silent-$name" ] && break; sleep 0.05; done
done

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
for p in "${silent_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
rm -f "$dosdevices/d:" "$dosdevices/e:"
exit $rc
