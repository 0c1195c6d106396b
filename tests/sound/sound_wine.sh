#!/usr/bin/env bash
# Runs a sound memo test under Wine with the camera emulator (the second edition's camera) on COM1
# serving a card made by `cardgen sound`, and Wine's ALSA driver playing into a file:
#   sound_wine.sh RIGDIR TOOLS TESTEXE WORKDIR [test arguments...] -- [emulator options...]
# HOME is WORKDIR/home, whose .asoundrc makes the default device a file sink writing
# WORKDIR/played.wav; with LMT_SOUND_DEVICE=none it names a sound card that does not exist.
# The emulator is stopped by its process id at the end.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$(realpath -m "$1"); tools=$(realpath -m "$2"); exe=$3; work=$(realpath -m "$4"); shift 4
args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift
rm -rf "$work"; mkdir -p "$work/home"
"$tools/cardgen/cardgen" sound "$work/card" >/dev/null || exit 1
if [ "${LMT_SOUND_DEVICE:-file}" = none ]; then
  printf 'pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n' >"$work/home/.asoundrc"
else
  printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$work/played.wav" \
    >"$work/home/.asoundrc"
fi
link=$rig/sound-camera
rm -f "$link"
"$tools/emulator/camera_emulator" --card "$work/card" --link "$link" --model 0x1000100 --log "$work/emulator.log" \
  "$@" >"$work/emulator.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$here/../wine/map-com.sh" "$rig" COM1 "$link"
HOME=$work/home "$here/../wine/wine-run.sh" "$rig" "$exe" "$work" "${args[@]}"
rc=$?
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
exit $rc
