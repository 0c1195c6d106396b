#!/usr/bin/env bash
# The main job refuses a wrong setting at once, saying which and why, before it builds or starts
# anything: main_job_settings_test.sh MAIN-JOB-SCRIPT
set -uo pipefail
job=$1
failures=0
expect() {  # expect DESCRIPTION EXIT-CODE MESSAGE-PART VAR=VALUE...
  local what=$1 code=$2 part=$3; shift 3
  local out rc
  out=$(env LMT_NO_BUILD=1 LMT_WIN_BUILD=/nonexistent LMT_NATIVE_BUILD=/nonexistent "$@" "${run:-$job}" 2>&1); rc=$?
  if [ "$rc" -eq "$code" ] && [[ $out == *"$part"* ]] && [[ $out != *"preparing a Wine prefix"* ]]; then
    echo "ok: $what"
  else
    echo "FAILED: $what (exit $rc): $out"; failures=$((failures + 1))
  fi
}
tmp=$(mktemp -d)
expect "pictures above 9" 2 "LMT_PICTURES=12 is not a number from 1 to 9" LMT_PICTURES=12 LMT_OUTPUT=$tmp/o1
expect "pictures not a number" 2 "LMT_PICTURES=six is not a number from 1 to 9" LMT_PICTURES=six LMT_OUTPUT=$tmp/o2
expect "unknown edition" 2 "LMT_EDITION=nikon is not one of orvane, arden, corvanta" LMT_EDITION=nikon LMT_OUTPUT=$tmp/o3
expect "unknown transfer" 2 "LMT_TRANSFER=tiff is not one of native, memory, file" LMT_TRANSFER=tiff LMT_OUTPUT=$tmp/o4
expect "unknown file format" 2 "LMT_FORMAT=png is not one of bmp, jpeg, tiff" LMT_TRANSFER=file LMT_FORMAT=png LMT_OUTPUT=$tmp/o7
expect "a JPEG file by native transfer" 2 "LMT_FORMAT=jpeg needs LMT_TRANSFER=file" LMT_FORMAT=jpeg LMT_OUTPUT=$tmp/o8
expect "interactive without a display" 2 "LMT_INTERACTIVE=1 needs a display" LMT_INTERACTIVE=1 DISPLAY= LMT_OUTPUT=$tmp/o5
expect "unknown module" 2 "LMT_MODULE=128 is not 32 or 64" LMT_MODULE=128 LMT_OUTPUT=$tmp/o7
mkdir -p "$tmp/users"; echo mine >"$tmp/users/letter.txt"
expect "a user's output folder" 1 "holds letter.txt, which the main job did not write" LMT_OUTPUT=$tmp/users
[ "$(cat "$tmp/users/letter.txt")" = mine ] || { echo "FAILED: the user's file changed"; failures=$((failures + 1)); }
mkdir -p "$tmp/work"; echo mine >"$tmp/work/card.txt"
expect "a user's working folder" 2 "LMT_WORK=$tmp/work holds files the job did not write" LMT_WORK=$tmp/work LMT_OUTPUT=$tmp/o6
expect "companion beside the person's session" 2 "LMT_COMPANION=1 runs beside the job's own session only" \
  LMT_COMPANION=1 LMT_INTERACTIVE=1 DISPLAY= LMT_OUTPUT=$tmp/o7
expect "a build switch of another value" 2 "LMT_NO_BUILD=yes is not 1 (or 0)" LMT_NO_BUILD=yes LMT_OUTPUT=$tmp/o8
expect "a fresh-prefix switch of another value" 2 "LMT_FRESH=yes is not 1 (or 0)" LMT_FRESH=yes LMT_OUTPUT=$tmp/o8
# Without the built trees the job stops at once, naming what is missing and what to run.
expect "no built trees" 1 "build them with scripts/build.sh" LMT_OUTPUT=$tmp/o9
expect "no built trees: what is missing" 1 "/nonexistent/tools/twainapp/twainapp.exe" LMT_OUTPUT=$tmp/o9

# 0 builds, as does no value: a copy of the job whose build only says that it ran, and fails.
top=$tmp/top; mkdir -p "$top/scripts"
cp "$job" "$(dirname "$job")/output-folder.sh" "$(dirname "$job")/editions.sh" "$top/scripts/"
cp "$(dirname "$job")/../editions.txt" "$top/"
printf '#!/bin/sh\n' >"$top/scripts/install-deps.sh"
printf '#!/bin/sh\necho "the build ran"; exit 1\n' >"$top/scripts/build.sh"
chmod +x "$top/scripts/"*.sh
run=$top/scripts/main-job.sh
for value in 0 ""; do
  rm -rf "$top/build"
  expect "LMT_NO_BUILD='$value' builds" 1 "the build ran" LMT_NO_BUILD=$value LMT_OUTPUT=$tmp/o10
done
run=
rm -rf "$tmp"
exit $((failures > 0))
