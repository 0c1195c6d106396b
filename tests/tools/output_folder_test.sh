#!/usr/bin/env bash
# The main job's output folder rules: output_folder_test.sh OUTPUT-FOLDER-SCRIPT WORKDIR
set -uo pipefail
tool=$1; work=$2
rm -rf "$work"; mkdir -p "$work"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# A new folder is made; an existing empty one is taken.
"$tool" prepare "$work/new"; check "new folder is created" '[ $? -eq 0 ] && [ -d "$work/new" ]'
mkdir "$work/empty"; "$tool" prepare "$work/empty"; check "empty folder is taken" '[ $? -eq 0 ]'

# A folder of the user's is refused and left exactly as it was.
mkdir "$work/users"; echo precious >"$work/users/notes.txt"
msg=$("$tool" prepare "$work/users" 2>&1); rc=$?
check "user's folder is refused" '[ $rc -eq 1 ]'
check "the refusal names the file and the setting" '[[ $msg == *"holds notes.txt, which the main job did not write"*"LMT_OUTPUT"* ]]'
check "the user's file is kept" '[ "$(cat "$work/users/notes.txt")" = precious ]'

# What an earlier run wrote is removed on the next run.
mkdir "$work/again"; touch "$work/again/picture_01.bmp" "$work/again/source_window.png"
"$tool" record "$work/again"
"$tool" prepare "$work/again"; rc=$?
check "an earlier run's files are replaced" '[ $rc -eq 0 ] && [ -z "$(ls -A "$work/again")" ]'

# An earlier run's folder to which the user added a file is refused, nothing removed.
mkdir "$work/mixed"; touch "$work/mixed/picture_01.bmp"; "$tool" record "$work/mixed"
echo mine >"$work/mixed/.hidden-notes"
"$tool" prepare "$work/mixed" 2>/dev/null; rc=$?
check "a user's file among the job's is refused" '[ $rc -eq 1 ]'
check "nothing of it is removed" '[ -f "$work/mixed/picture_01.bmp" ] && [ -f "$work/mixed/.hidden-notes" ]'

# A sub-folder, or a link named like one of the job's files, is never taken for the job's own.
mkdir -p "$work/linked"; echo keep >"$work/target"; ln -s "$work/target" "$work/linked/picture_01.bmp"
printf 'picture_01.bmp\n' >"$work/linked/.lmt-main-job"
"$tool" prepare "$work/linked" 2>/dev/null; rc=$?
check "a link is refused and its target kept" '[ $rc -eq 1 ] && [ "$(cat "$work/target")" = keep ]'

# A plain file given as the folder is refused.
echo x >"$work/afile"
"$tool" prepare "$work/afile" 2>/dev/null; rc=$?
check "a file as output is refused" '[ $rc -eq 1 ] && [ "$(cat "$work/afile")" = x ]'

exit $((failures > 0))
