#!/usr/bin/env bash
# The main job: install what is missing, build, start the camera emulator on a generated sample
# card, open the source in the TWAIN test application through Wine's Source Manager (on the
# user's display if there is one, else on Xvfb), connect to the camera, turn and select the
# card's pictures, acquire them, and write them and a screenshot of the source's window to the
# output folder with a short report.
#
# Settings (environment): LMT_EDITION orvane|arden|corvanta, LMT_TRANSFER native|memory|file,
# LMT_PICTURES (1 to 9, default 6), LMT_OUTPUT (default build/main-job/output),
# LMT_INTERACTIVE=1 to leave the session to the person at the display, LMT_PACE=0 to let the
# emulator answer without the serial line's pace. LMT_NATIVE_BUILD and LMT_WIN_BUILD name the
# build trees (default build/native and build/win); LMT_NO_BUILD=1 uses them as they are.
# LMT_GALLERY=second (the second edition only, LMT_EDITION=arden) puts both galleries on the card
# and acquires from "\SNAPWEL", whose raw and JPEG pictures go through the image library.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
edition=${LMT_EDITION:-orvane}
transfer=${LMT_TRANSFER:-native}
pictures=${LMT_PICTURES:-6}
native=${LMT_NATIVE_BUILD:-$top/build/native}
win=${LMT_WIN_BUILD:-$top/build/win}
out=$(realpath -m "${LMT_OUTPUT:-$top/build/main-job/output}")
work=$top/build/main-job
rig=$work/rig

case $edition in
  orvane) product="Orvane Lumet"; model=0x2000100 ;;
  arden) product="Arden Snapwell S2"; model=0x1000100 ;;
  corvanta) product="Corvanta Flashlet"; model=0x100 ;;
  *) echo "main-job: unknown edition $edition" >&2; exit 2 ;;
esac
gallery=${LMT_GALLERY:-first}
if [ "$gallery" = second ] && [ "$edition" != arden ]; then
  echo "main-job: LMT_GALLERY=second needs LMT_EDITION=arden" >&2; exit 2
fi

if [ -z "${LMT_NO_BUILD:-}" ]; then
  "$top/scripts/install-deps.sh"
  "$top/scripts/build.sh" >/dev/null
fi

# The user's display if one answers, else the rig's own Xvfb.
user_display=
if [ -n "${DISPLAY:-}" ]; then
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && user_display=$DISPLAY
  elif [[ $DISPLAY =~ ^:([0-9]+) ]] && [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
    user_display=$DISPLAY
  fi
fi

emulator_pid=
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
  "$top/tests/wine/rig.sh" stop "$rig" || true
}
trap cleanup EXIT
"$top/tests/wine/rig.sh" setup "$rig" >/dev/null
if [ -n "$user_display" ]; then echo "$user_display" >"$rig/display"; fi
echo "display: $(cat "$rig/display")"

# The sample card, its pictures a minute apart so that the gallery shows them in order.
rm -rf "$work/card" "$out"
mkdir -p "$out"
if [ "$gallery" = second ]; then
  # Every third entry of that gallery is a sound memo: enough entries for the pictures asked.
  "$native/tools/cardgen/cardgen" card "$work/card" "$((pictures + (pictures + 1) / 2))" "$product" listed >/dev/null
else
  "$native/tools/cardgen/cardgen" first "$work/card" "$pictures" "$product" >/dev/null
fi
n=0
for f in "$work"/card/RI97/CTG_0001/AUT_*.JPG; do
  touch -d "@$((1000000000 + 60 * n))" "$f"; n=$((n + 1))
done

pace=()
[ "${LMT_PACE:-1}" = 0 ] && pace=(--no-pace)
link=$rig/main-job-camera
"$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" \
  --model "$model" "${pace[@]}" >"$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$top/tests/wine/map-com.sh" "$rig" COM1 "$link"

session=(--mode "$transfer" --pictures "$pictures" --rotate 0,1,2,3)
[ "$gallery" = second ] && session+=(--second-gallery)
if [ -n "${LMT_INTERACTIVE:-}" ]; then
  [ -n "$user_display" ] || { echo "main-job: LMT_INTERACTIVE needs a display" >&2; exit 2; }
  session+=(--interactive)
fi
echo "card: $pictures pictures of the $product, emulator on COM1; transfer: $transfer"
"$top/tests/wine/wine-run.sh" "$rig" "$win/tools/twainapp/twainapp.exe" \
  --install "$win/editions/$edition/LMT_32.ds" acquire "$out" "${session[@]}"
echo "output: $out"
