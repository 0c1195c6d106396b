#!/usr/bin/env bash
# Runs an acquisition test under Wine with the camera emulator on COM1 serving a generated card:
#   acquire_wine.sh RIGDIR TOOLS TESTEXE WORKDIR COUNT [test arguments...] -- [emulator options...]
# The card holds COUNT pictures in RI97, written one second apart so that the gallery keeps
# their order. The test makes the camera go silent by creating WORKDIR/pull-camera; the emulator
# is stopped by its process id at the end. With LMT_ACQUIRE_DRIVE=d the card is drive D: too; with
# LMT_ACQUIRE_CARD=both it holds "\SNAPWEL" as well, COUNT entries of the second edition's camera;
# with LMT_ACQUIRE_CARD=companion "\SNAPWEL" is the sound memo gallery (cardgen companion).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); tools=$(realpath -m "$2"); exe=$3; work=$(realpath -m "$4"); count=$5; shift 5
args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift
rm -rf "$work"; mkdir -p "$work"
if [ "${LMT_ACQUIRE_CARD:-}" = companion ]; then
  "$tools/cardgen/cardgen" companion "$work/card" "$count" "Snapwell S2" >/dev/null || exit 1
elif [ "${LMT_ACQUIRE_CARD:-}" = both ]; then
  "$tools/cardgen/cardgen" card "$work/card" "$count" "Snapwell S2" listed >/dev/null || exit 1
else
  "$tools/cardgen/cardgen" first "$work/card" "$count" "Orvane Lumet" >/dev/null || exit 1
fi
n=0
for f in "$work"/card/RI97/CTG_0001/AUT_*.JPG; do
  touch -d "@$((1000000000 + 60 * n))" "$f"; n=$((n + 1))
done
drive=${LMT_ACQUIRE_DRIVE:-}
[ -n "$drive" ] && ln -sfn "$work/card" "$rig/prefix/dosdevices/$drive:"
link=$rig/acquire-camera
rm -f "$link"
"$tools/emulator/camera_emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" "$@" \
  >"$work/emulator.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$here/../wine/map-com.sh" "$rig" COM1 "$link"
(
  while kill -0 "$pid" 2>/dev/null; do
    if [ -e "$work/pull-camera" ]; then rm -f "$work/pull-camera"; kill -STOP "$pid"; touch "$work/camera-pulled"; fi
    sleep 0.05
  done
) &
watcher=$!
"$here/../wine/wine-run.sh" "$rig" "$exe" "${args[@]}"
rc=$?
kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null
kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
[ -n "$drive" ] && rm -f "$rig/prefix/dosdevices/$drive:"
exit $rc
