#!/usr/bin/env bash
# Runs the deletion and camera information test under Wine with the emulator on COM1 and a
# gallery of three pictures on drive D:, all in folders of the run:
#   delete_profile_wine.sh RIGDIR TOOLS TESTEXE WORKDIR MODULE FILTER CARD [emulator options...]
# CARD "memos": five pictures with sound files numbered between them; a number N: N plain
# pictures. The emulator is stopped by its process id at the end.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); tools=$(realpath -m "$2"); exe=$3; work=$(realpath -m "$4"); module=$5
filter=$6; card=$7; shift 7
rm -rf "$work"; mkdir -p "$work/d" "$work/a/RI97/CTG_0001"
dosdevices=$rig/prefix/dosdevices
ln -sfn "$work/d" "$dosdevices/d:"
# Drive A: of the PC, where a camera path would land if it were taken for a disk path.
had_a=0; [ -e "$dosdevices/a:" ] || [ -L "$dosdevices/a:" ] && had_a=1
[ "$had_a" = 0 ] && ln -sfn "$work/a" "$dosdevices/a:"
"$tools/cardgen/cardgen" first "$work/d" 3 >/dev/null
for p in COM2 COM3 COM4; do "$here/../wine/map-com.sh" "$rig" "$p" "$work/no-port-$p"; done

if [ "$card" = memos ]; then
  # Pictures 51, 53, 55, 57 and 59; the even numbers become sound files in the same folder.
  "$tools/cardgen/cardgen" first "$work/card" 10 >/dev/null
  folder=$work/card/RI97/CTG_0001
  for n in 52 54 56 58 60; do
    rm -f "$folder/AUT_00$n.JPG" "$folder/THM_00$n.JPG"
    printf 'RIFF memo %s' "$n" >"$folder/AUT_00$n.WAV"
  done
else
  "$tools/cardgen/cardgen" first "$work/card" "$card" >/dev/null
fi
link=$rig/delete-camera
rm -f "$link"
"$tools/emulator/camera_emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" --no-pace "$@" \
  >"$work/emulator.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$here/../wine/map-com.sh" "$rig" COM1 "$link"

"$here/../wine/wine-run.sh" "$rig" "$exe" "$module" "$work" --gtest_filter="$filter"
rc=$?

kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
rm -f "$dosdevices/d:"
[ "$had_a" = 0 ] && rm -f "$dosdevices/a:"
exit $rc
