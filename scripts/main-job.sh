#!/usr/bin/env bash
# The main job: install what is missing, build, start the camera emulator on a generated sample
# card, open the source in the TWAIN test application through Wine's Source Manager (on the
# user's display if one answers, else on an Xvfb of the job's own), connect to the camera, turn
# and select the card's pictures, acquire them, and write them and a screenshot of the source's
# window to the output folder with a short report (kept as report.txt in the working folder).
# The Wine prefix (the installed driver with its guide, its settings, the thumbnail cache and the
# debug log) is kept in the working folder for the next run of the same edition and module; it is
# made anew when the build changed the module, or with LMT_FRESH=1.
#
# Settings (environment): LMT_EDITION orvane|arden|corvanta, LMT_TRANSFER native|memory|file,
# LMT_FORMAT bmp|jpeg|tiff (the file transfer's format; jpeg and tiff need LMT_TRANSFER=file),
# LMT_PICTURES (1 to 9, default 6), LMT_OUTPUT (default build/main-job/output: a new or empty
# folder, or one an earlier run wrote), LMT_INTERACTIVE=1 to leave the session to the person at
# the display, LMT_PACE=0 to let the emulator answer without the serial line's pace,
# LMT_COMPANION=1 to run our companion program beside the application (its findings go to the
# working folder's "companion" folder; not with LMT_INTERACTIVE=1).
# LMT_NATIVE_BUILD and LMT_WIN_BUILD name the build trees (default build/native and build/win, or
# build/win64 where this machine cannot run 32-bit programs);
# LMT_NO_BUILD=1 uses them as they are (0 builds, as when unset); LMT_WORK the job's own working
# folder (default build/main-job), which also keeps Wine's own messages (wine.log).
# LMT_GALLERY=second (the second edition only, LMT_EDITION=arden) puts both galleries on the card
# and acquires from "\SNAPWEL", whose raw and JPEG pictures go through the image library.
# LMT_MODULE=64 runs the session as a 64-bit application on 64-bit Windows does: the 64-bit module
# (build/win64) at its installed path, through the Working Group's 64-bit TWAINDSM.dll
# (../shared/twaindsm/x64), in a win64 prefix where no TWAIN_32.DLL can be loaded.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/editions.sh"
edition=${LMT_EDITION:-${edition_names%% *}}
transfer=${LMT_TRANSFER:-native}
pictures=${LMT_PICTURES:-6}
native=${LMT_NATIVE_BUILD:-$top/build/native}
win=${LMT_WIN_BUILD:-$top/build/win}
out=$(realpath -m "${LMT_OUTPUT:-$top/build/main-job/output}")
work=$(realpath -m "${LMT_WORK:-$top/build/main-job}")
rig=$work/rig

# Every setting is checked before anything is built or started.
bad() { echo "main-job: $*" >&2; exit 2; }
edition_row "$edition" || bad "LMT_EDITION=$edition is not one of ${edition_names// /, }"
product=$edition_product
model=$edition_model
gallery=${LMT_GALLERY:-first}
case $gallery in first) ;; second) [ "$edition_dual" = 1 ] || bad "LMT_GALLERY=second needs LMT_EDITION=arden" ;;
  *) bad "LMT_GALLERY=$gallery is not first or second" ;; esac
module=${LMT_MODULE:-32}
case $module in 32|64) ;; *) bad "LMT_MODULE=$module is not 32 or 64" ;; esac
twaindsm64=
if [ "$module" = 64 ]; then
  for f in "$top/../shared/twaindsm/x64/TWAINDSM.dll" "$top/../../shared/twaindsm/x64/TWAINDSM.dll"; do
    [ -f "$f" ] && { twaindsm64=$(realpath "$f"); break; }
  done
  [ -n "$twaindsm64" ] || bad "LMT_MODULE=64 needs the Working Group's 64-bit TWAINDSM.dll in ../shared/twaindsm/x64 beside the checkout"
  [ -z "${LMT_WIN_BUILD:-}" ] && win=$top/build/win64
fi
case $transfer in native|memory|file) ;; *) bad "LMT_TRANSFER=$transfer is not one of native, memory, file" ;; esac
format=${LMT_FORMAT:-bmp}
case $format in bmp) ;; jpeg|tiff) [ "$transfer" = file ] || bad "LMT_FORMAT=$format needs LMT_TRANSFER=file" ;;
  *) bad "LMT_FORMAT=$format is not one of bmp, jpeg, tiff" ;; esac
[[ $pictures =~ ^[1-9]$ ]] || bad "LMT_PICTURES=$pictures is not a number from 1 to 9 (the pictures the job selects on the gallery's first page)"
case ${LMT_INTERACTIVE:-} in ""|0|1) ;; *) bad "LMT_INTERACTIVE=$LMT_INTERACTIVE is not 1 (or 0)" ;; esac
case ${LMT_PACE:-1} in 0|1) ;; *) bad "LMT_PACE=$LMT_PACE is not 0 or 1" ;; esac
case ${LMT_COMPANION:-} in ""|0|1) ;; *) bad "LMT_COMPANION=$LMT_COMPANION is not 1 (or 0)" ;; esac
case ${LMT_NO_BUILD:-} in ""|0|1) ;; *) bad "LMT_NO_BUILD=$LMT_NO_BUILD is not 1 (or 0)" ;; esac
case ${LMT_FRESH:-} in ""|0|1) ;; *) bad "LMT_FRESH=$LMT_FRESH is not 1 (or 0)" ;; esac
if [ "${LMT_COMPANION:-}" = 1 ] && [ "${LMT_INTERACTIVE:-}" = 1 ]; then
  bad "LMT_COMPANION=1 runs beside the job's own session only, and LMT_INTERACTIVE=1 leaves the session to you: choose one"
fi
case $out in "$work"/card|"$work"/card/*|"$rig"|"$rig"/*) bad "LMT_OUTPUT=$out is inside the job's own working folder" ;; esac
interactive=
[ "${LMT_INTERACTIVE:-}" = 1 ] && interactive=1
# The working folder is the job's own: made by it (marked) or the default one in the build tree.
if [ -d "$work" ] && [ -n "$(ls -A "$work")" ] && [ ! -f "$work/.lmt-main-job-work" ] &&
   [ "$work" != "$top/build/main-job" ]; then
  bad "LMT_WORK=$work holds files the job did not write; choose a new or empty folder"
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
if [ -n "$interactive" ] && [ -z "$user_display" ]; then
  bad "LMT_INTERACTIVE=1 needs a display that answers (DISPLAY=${DISPLAY:-unset})"
fi

"$top/scripts/output-folder.sh" prepare "$out" || exit 1

if [ "${LMT_NO_BUILD:-}" != 1 ]; then
  echo "checking the packages the job needs (installs what is missing)..."
  "$top/scripts/install-deps.sh"
  mkdir -p "$work"; touch "$work/.lmt-main-job-work"
  echo "building the source, the test application and the emulator (about a minute the first time;"
  echo "  log: $work/build.log)..."
  if ! "$top/scripts/build.sh" >"$work/build.log" 2>&1; then
    tail -n 30 "$work/build.log" >&2
    echo "main-job: the build failed; the whole log is $work/build.log" >&2
    exit 1
  fi
fi

# A machine that cannot run Wine's 32-bit programs runs the session on the 64-bit build of the
# same sources (unless LMT_WIN_BUILD names a tree).
if [ -z "${LMT_WIN_BUILD:-}" ] && [ "$module" = 32 ] && ! "$top/tests/wine/rig.sh" can-run 2>/dev/null; then
  win=$top/build/win64
  export LMT_WINEARCH=win64
  echo "this machine cannot run 32-bit x86 programs: the session runs the 64-bit build of the same sources ($win)"
fi
if grep -qs '^CMAKE_TOOLCHAIN_FILE:.*mingw-x86_64' "$win/CMakeCache.txt"; then export LMT_WINEARCH=win64; fi
# The built programs the session runs, present before anything is started.
missing=()
for f in "$native/tools/cardgen/cardgen" "$native/tools/emulator/camera_emulator" \
         "$win/tools/twainapp/twainapp.exe" "$win/editions/$edition/LMT_32.ds"; do
  [ -f "$f" ] || missing+=("$f")
done
if [ "${LMT_COMPANION:-}" = 1 ] && [ ! -f "$win/tools/companion/companion.exe" ]; then missing+=("$win/tools/companion/companion.exe"); fi
if [ ${#missing[@]} -gt 0 ]; then
  printf 'main-job: the build trees lack what the session runs:\n' >&2
  printf '  %s\n' "${missing[@]}" >&2
  if [ "${LMT_NO_BUILD:-}" = 1 ]; then
    echo "main-job: nothing was run; build them with scripts/build.sh, or run the job without LMT_NO_BUILD=1" >&2
  else
    echo "main-job: nothing was run; the build did not make them (its log: $work/build.log)" >&2
  fi
  exit 1
fi
if ! "$top/tests/wine/rig.sh" can-run; then
  echo "main-job: this machine cannot run the Wine that the build $win needs: nothing was run" >&2
  exit 1
fi

emulator_pid=
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
  "$top/tests/wine/rig.sh" stop "$rig" || true
}
trap cleanup EXIT
mkdir -p "$work"; touch "$work/.lmt-main-job-work"
no_twain32=
[ "$module" = 64 ] && no_twain32=1
# The prefix of the last run is kept for a run of the same edition and module built the same: its
# thumbnail cache then shows the gallery as a revisit does.
kept_for="edition=$edition module=$module arch=${LMT_WINEARCH:-win32} no-twain32=$no_twain32 $(sha256sum <"$win/editions/$edition/LMT_32.ds")"
export LMT_RIG_DISPLAY=$user_display
if [ "${LMT_FRESH:-}" != 1 ] && [ -d "$rig/prefix" ] && [ "$(cat "$rig/kept-for" 2>/dev/null)" = "$kept_for" ] &&
   "$top/tests/wine/rig.sh" start "$rig" >/dev/null; then
  echo "prefix: $rig/prefix (kept from the last run: its thumbnail cache, settings and debug log)"
else
  echo "preparing a Wine prefix of the job's own..."
  rm -f "$rig/kept-for"
  LMT_RIG_NO_TWAIN32=$no_twain32 "$top/tests/wine/rig.sh" setup "$rig" >/dev/null
  echo "$kept_for" >"$rig/kept-for"
  echo "prefix: $rig/prefix (made anew)"
fi
if [ -n "$user_display" ]; then echo "display: $user_display (yours)"; else echo "display: $(cat "$rig/display") (an Xvfb of the job's own)"; fi
# The user guide beside the driver, as the installer puts it, for F1 and the help buttons.
guide_folder=$rig/prefix/drive_c/windows/twain_32/LMT_32
if [ -f "$win/docs/guide.html" ]; then
  mkdir -p "$guide_folder" && cp "$win/docs/guide.html" "$guide_folder/guide.html"
else
  echo "main-job: the user guide $win/docs/guide.html is not built: F1 in the window says where it belongs" >&2
fi

# The sample card, its pictures a minute apart so that the gallery shows them in order.
rm -rf "$work/card"
if [ "$gallery" = second ]; then
  # Every third entry of that gallery is a sound memo: enough entries for the pictures asked.
  "$native/tools/cardgen/cardgen" card "$work/card" "$((pictures + (pictures + 1) / 2))" "$product" listed >/dev/null
else
  "$native/tools/cardgen/cardgen" first "$work/card" "$pictures" "$product" >/dev/null
fi
# Each thumbnail has its picture's time, the same on every run, so that a kept thumbnail cache
# knows the card again.
n=0
for f in "$work"/card/RI97/CTG_0001/AUT_*.JPG; do
  thumbnail=${f%/*}/THM_${f##*/AUT_}
  touch -d "@$((1000000000 + 60 * n))" "$f"; n=$((n + 1))
  [ -f "$thumbnail" ] && touch -r "$f" "$thumbnail"
done

pace=()
[ "${LMT_PACE:-1}" = 0 ] && pace=(--no-pace)
link=$rig/main-job-camera
"$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" --log "$work/emulator.log" \
  --model "$model" "${pace[@]}" >"$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$top/tests/wine/map-com.sh" "$rig" COM1 "$link"

session=(--mode "$transfer" --format "$format" --pictures "$pictures" --rotate 0,1,2,3)
[ -n "$interactive" ] && session+=(--interactive)
[ "$gallery" = second ] && session+=(--second-gallery)
echo "card: $pictures pictures of the $product, emulator on COM1"
# The application reports the transfer of its own session; the person's gets it here.
[ -n "$interactive" ] && echo "transfer: $transfer$([ "$transfer" = file ] && echo ", $format") (each image you acquire lands in the output folder)"
companion_pid=
if [ "${LMT_COMPANION:-}" = 1 ]; then
  rm -rf "$work/companion"; mkdir -p "$work/companion"
  "$top/tests/wine/wine-run.sh" "$rig" "$win/tools/companion/companion.exe" "Z:${work//\//\\}\\companion" \
    LmtMainJobCompanion "$pictures" >"$work/companion.out" 2>&1 &
  companion_pid=$!
  session+=(--companion LmtMainJobCompanion)
  echo "companion: beside the application, its findings in $work/companion"
fi
# Wine's own messages (sound devices, drives, debug channels) go to the job's log; the
# application's own complaints also reach the console.
keep_wine_messages() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$work/wine.log"
    case $line in twainapp:*) printf '%s\n' "$line" >&2 ;; esac
  done
}
: >"$work/wine.log"
set +e
manager=()
[ -n "$twaindsm64" ] && manager=(--manager "$twaindsm64")
{ "$top/tests/wine/wine-run.sh" "$rig" "$win/tools/twainapp/twainapp.exe" "${manager[@]}" \
    --install "$win/editions/$edition/LMT_32.ds" acquire "$out" "${session[@]}" 2>&1 1>&3 3>&- |
    keep_wine_messages; } 3>&1 | sed -u "s/\r$//" | tee "$work/report.txt"
rc=$?
if [ -n "$companion_pid" ]; then
  for _ in $(seq 1 100); do kill -0 "$companion_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$companion_pid" 2>/dev/null; wait "$companion_pid" 2>/dev/null
fi
set -e
"$top/scripts/output-folder.sh" record "$out"

# The lines below go to the console and to the kept report alike.
report() { printf '%s\n' "$*" | tee -a "$work/report.txt"; }
# The camera's side, by its own log: the gallery's time from the greeting to the last exchange
# before the first picture is opened (the status polls aside), with the thumbnails whose bytes it
# read (the others came from the cache); the bytes of picture files (not thumbnails) that the camera read
# out, over the acquisition's time.
if [ -z "$interactive" ]; then
  report "$(awk -v cells="$pictures" -v first="$([ "$gallery" = first ] && echo 1)" '
    $4 == "GREETING" && start == "" { start = $2 }
    $4 == "REQUEST" { request = $6
                      if (request == "FileOpen") { name = toupper($0); sub(/.*PATH="/, "", name); sub(/".*/, "", name); sub(/.*\\/, "", name)
                                                   thumbnail = name ~ /^THM/; counted = 0
                                                   if (!thumbnail && name ~ /\.(JPG|CRW)$/) exit }
                      # A cached thumbnail is opened for its size only; one read from the camera is read.
                      if (request == "FileReadChunk" && thumbnail && !counted) { read++; counted = 1 } }
    $4 == "ACK" && request != "QueryStatus" && start != "" { end = $2 }
    END { cached = first && cells > read ? sprintf(", %d from the cache", cells - read) : ""
          printf "gallery: %.1f s (connect, listing, thumbnails: %d read from the camera%s)\n", end - start, read, cached }' \
    "$work/emulator.log")"
  seconds=$(sed -n 's/^acquisition seconds: \([0-9.]*\).*/\1/p' "$work/report.txt")
  camera_bytes=$(awk '
    / FileOpen / { name = toupper($0); sub(/.*PATH="/, "", name); sub(/".*/, "", name); sub(/.*\\/, "", name)
                   picture = name !~ /^THM/ && name ~ /\.(JPG|CRW)$/ }
    / FileClose / { picture = 0 }
    / FileReadChunk / && picture { for (i = 1; i <= NF; i++) if ($i ~ /^w5=/) bytes += substr($i, 4) }
    END { print bytes + 0 }' "$work/emulator.log")
  report "camera bytes: $camera_bytes (the picture files read from the camera)"
  if [ -n "$seconds" ]; then
    report "$(awk -v b="$camera_bytes" -v s="$seconds" \
      'BEGIN { if (s <= 0) s = 0.001; printf "line throughput: %.1f KB/s (camera bytes over the acquisition time)\n", b / 1024 / s }')"
  fi
fi
report "output: $out"
if [ "$rc" -ne 0 ]; then
  echo "main-job: the session did not end as asked (exit $rc); see the lines above, $work/emulator.log" \
       "and Wine's own messages in $work/wine.log" >&2
fi
exit "$rc"
