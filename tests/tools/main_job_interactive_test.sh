#!/usr/bin/env bash
# The main job left to the person at the display: on an Xvfb of the test's own standing for the
# user's display, the job says once that the window is the user's and which transfer it uses,
# keeps Wine's own messages in its log, and ends when the user closes the source's window:
#   main_job_interactive_test.sh NATIVE-BUILD WIN-BUILD WORKDIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$1; win=$2; work=$3
rm -rf "$work"; mkdir -p "$work"
report=$work/report.txt
xvfb_pid= job_pid=
cleanup() {
  if [ -n "$job_pid" ]; then kill "$job_pid" 2>/dev/null; wait "$job_pid" 2>/dev/null; fi
  # A close that crossed the job's end may have woken the prefix's server again.
  "$here/../wine/rig.sh" stop "$work/job/rig" >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
# The user's display: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(tr -d ' \n' <"$work/display")
[ "$display" != : ] || { echo "FAILED: no X display could be started"; exit 1; }

DISPLAY=$display WINEDEBUG=+loaddll LMT_NO_BUILD=1 LMT_NATIVE_BUILD="$native" LMT_WIN_BUILD="$win" LMT_PACE=0 \
  LMT_EDITION=arden LMT_INTERACTIVE=1 LMT_PICTURES=3 LMT_OUTPUT="$work/output" LMT_WORK="$work/job" \
  "$here/../../scripts/main-job.sh" >"$report" 2>&1 </dev/null &
job_pid=$!
# The person closes the source's window once it is theirs (again while the window is busy
# connecting, when it does not close).
for _ in $(seq 1 1200); do grep -q "window is yours" "$report" && break; kill -0 "$job_pid" 2>/dev/null || break; sleep 0.1; done
for _ in $(seq 1 40); do
  sleep 3
  kill -0 "$job_pid" 2>/dev/null || break
  "$here/../wine/wine-run.sh" "$work/job/rig" taskkill /im twainapp.exe >>"$work/taskkill.out" 2>&1
done
if kill -0 "$job_pid" 2>/dev/null; then
  echo "FAILED: the job did not end when its window was closed"
  exit 1
fi
wait "$job_pid"; rc=$?; job_pid=
cat "$report"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
check "the job ends when the window is closed" '[ $rc -eq 0 ]'
check "the display is the user's" 'grep -qx "display: $display (yours)" "$report"'
check "the window is the user's, said once" '[ "$(grep -c "window is yours" "$report")" -eq 1 ]'
check "the transfer is given once" '[ "$(grep -c "^transfer: native" "$report")" -eq 1 ]'
check "no line is given twice" '[ -z "$(grep . "$report" | sort | uniq -d)" ]'
check "Wine's own messages are in the job's log, not the report" \
  '! grep -q loaddll "$report" && grep -q loaddll "$work/job/wine.log"'
exit $((failures > 0))
