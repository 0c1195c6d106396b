#!/usr/bin/env bash
# The main job from end to end on the built trees, with its own prefix and Xvfb:
#   main_job_test.sh NATIVE-BUILD WIN-BUILD WORKDIR TRANSFER [EDITION GALLERY PICTURES]
# Its output folder holds only the images and the screenshot, its report gives labelled figures
# and paths in the user's form, each fact once, the camera bytes that the camera read out, and
# none of Wine's own messages, which go to the job's log; the report kept in the working folder
# is the console's. A file transfer's run is made a second time: it keeps the prefix, and the
# gallery's thumbnails come from the cache.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$1; win=$2; work=$3; transfer=$4; edition=${5:-orvane}; gallery=${6:-first}; pictures=${7:-2}
rm -rf "$work"; mkdir -p "$work"
report=$work/report.txt
# Wine's loader traces each library it loads: noise that must stay out of the report.
job() {
  env -u DISPLAY WINEDEBUG=+loaddll LMT_NO_BUILD=1 LMT_NATIVE_BUILD="$native" LMT_WIN_BUILD="$win" LMT_PACE=0 \
    LMT_PICTURES="$pictures" LMT_EDITION="$edition" LMT_GALLERY="$gallery" LMT_TRANSFER="$transfer" \
    LMT_OUTPUT="$work/output" LMT_WORK="$work/job" "$here/../../scripts/main-job.sh"
}
job >"$report" 2>&1
rc=$?
cat "$report"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
check "the job succeeds" '[ $rc -eq 0 ]'
expected=" .lmt-main-job"
for k in $(seq 1 "$pictures"); do expected+=" $(printf 'picture_%02d.bmp' "$k")"; done
check "the output holds the images and the screenshot only" \
  '[ "$(cd "$work/output" && ls -A | sort | tr "\n" " ")" = "${expected# } source_window.png " ]'
for label in "image bytes: " "camera bytes: " "acquisition seconds: " "image throughput: " "line throughput: "; do
  check "the report gives '$label'" 'grep -q "^$label[0-9]" "$report"'
done
check "the output folder is shown as the user's path" 'grep -qx "output: $work/output" "$report"'
check "no path in Wine's form" '! grep -qE "[A-Za-z]:\\\\" "$report"'
check "the transfer is given once" '[ "$(grep -c "transfer: " "$report")" -eq 1 ]'
[ "$transfer" = file ] && check "the transfer names the format as the settings do" 'grep -qx "transfer: file, bmp" "$report"'
check "the kept report is the console's, from its first figure on" \
  'diff <(sed -n "/^module: /,\$p" "$report") "$work/job/report.txt"'
check "the prefix is made anew on the first run" 'grep -q "^prefix: .* (made anew)$" "$report"'
check "the gallery's time is given with the thumbnails read" \
  'grep -qE "^gallery: [0-9.]+ s \(connect, listing, thumbnails: [0-9]+ read from the camera" "$report"'
check "no line is given twice" '[ -z "$(grep . "$report" | sort | uniq -d)" ]'
check "Wine's own messages are in the job's log, not the report" \
  '! grep -q loaddll "$report" && grep -q loaddll "$work/job/wine.log"'
# The pictures acquired are the gallery's first, in number order (as the job shoots them): the
# camera read each of them whole, and nothing else counts.
if [ "$gallery" = second ]; then
  files=$(cd "$work/job/card/SNAPWEL/CTG_0001" && ls | grep -E '^[A-Z]{3}[_0-9]{5}\.(JPG|CRW)$' | grep -v '^THM' |
          sort -k1.4 | head -n "$pictures")
  folder=$work/job/card/SNAPWEL/CTG_0001
else
  files=$(cd "$work/job/card/RI97/CTG_0001" && ls AUT_*.JPG | sort | head -n "$pictures")
  folder=$work/job/card/RI97/CTG_0001
fi
bytes=0
for f in $files; do bytes=$((bytes + $(stat -c %s "$folder/$f"))); done
check "the camera bytes are those of the $pictures pictures read ($bytes)" 'grep -qx "camera bytes: $bytes .*" "$report"'
if [ "$transfer" = file ] && [ "$gallery" = first ]; then
  job >"$work/report2.txt" 2>&1
  rc=$?
  cat "$work/report2.txt"
  check "a second run succeeds" '[ $rc -eq 0 ]'
  check "a second run keeps the prefix" 'grep -q "^prefix: .* (kept from the last run" "$work/report2.txt"'
  check "a second run takes every thumbnail from the cache" \
    'grep -qE "^gallery: [0-9.]+ s \(connect, listing, thumbnails: 0 read from the camera, $pictures from the cache\)$" "$work/report2.txt"'
fi
exit $((failures > 0))
