#!/usr/bin/env bash
# The main job from end to end on the built trees, with its own prefix and Xvfb:
#   main_job_test.sh NATIVE-BUILD WIN-BUILD WORKDIR TRANSFER
# Its output folder holds only the images and the screenshot, and its report gives labelled
# figures and paths in the user's form.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$1; win=$2; work=$3; transfer=$4
rm -rf "$work"; mkdir -p "$work"
report=$work/report.txt
env -u DISPLAY LMT_NO_BUILD=1 LMT_NATIVE_BUILD="$native" LMT_WIN_BUILD="$win" LMT_PACE=0 LMT_PICTURES=2 \
  LMT_TRANSFER="$transfer" LMT_OUTPUT="$work/output" LMT_WORK="$work/job" \
  "$here/../../scripts/main-job.sh" >"$report" 2>&1
rc=$?
cat "$report"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
check "the job succeeds" '[ $rc -eq 0 ]'
check "the output holds the images and the screenshot only" \
  '[ "$(cd "$work/output" && ls -A | sort | tr "\n" " ")" = ".lmt-main-job picture_01.bmp picture_02.bmp source_window.png " ]'
for label in "image bytes: " "camera bytes: " "acquisition seconds: " "image throughput: " "line throughput: "; do
  check "the report gives '$label'" 'grep -q "^$label[0-9]" "$report"'
done
check "the output folder is shown as the user's path" 'grep -qx "output: $work/output" "$report"'
check "no path in Wine's form" '! grep -qE "[A-Za-z]:\\\\" "$report"'
exit $((failures > 0))
