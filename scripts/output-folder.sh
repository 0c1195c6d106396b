#!/usr/bin/env bash
# The main job's output folder. It writes only into a new or empty folder, or into one that holds
# nothing but what an earlier run of the job wrote there (listed in the folder's .lmt-main-job).
#   output-folder.sh prepare DIR   make DIR ready: create it, or remove the files an earlier run
#                                  listed; refuse (exit 1, saying why) a folder holding anything else
#   output-folder.sh record DIR    list the files now in DIR as the job's own
set -euo pipefail
cmd=${1:-}; dir=${2:-}
[ -n "$dir" ] || { echo "usage: output-folder.sh prepare|record DIR" >&2; exit 2; }
list=$dir/.lmt-main-job

case $cmd in
  prepare)
    if [ -e "$dir" ] && [ ! -d "$dir" ]; then
      echo "main-job: the output $dir is a file, not a folder; choose another with LMT_OUTPUT" >&2; exit 1
    fi
    mkdir -p "$dir"
    ours=()
    [ -f "$list" ] && mapfile -t ours <"$list"
    is_ours() { local n; for n in "${ours[@]}"; do [ "$n" = "$1" ] && return 0; done; return 1; }
    shopt -s dotglob nullglob
    for entry in "$dir"/*; do
      name=${entry##*/}
      [ "$name" = .lmt-main-job ] && continue
      if [ -L "$entry" ] || [ ! -f "$entry" ] || ! is_ours "$name"; then
        echo "main-job: the output folder $dir holds $name, which the main job did not write;" \
             "nothing was changed. Choose a new or empty folder with LMT_OUTPUT." >&2
        exit 1
      fi
    done
    for entry in "$dir"/*; do
      [ "${entry##*/}" = .lmt-main-job ] || rm -f -- "$entry"
    done
    rm -f -- "$list"
    ;;
  record)
    shopt -s dotglob nullglob
    : >"$list.new"
    for entry in "$dir"/*; do
      name=${entry##*/}
      [ "$name" = .lmt-main-job ] || [ "$name" = .lmt-main-job.new ] && continue
      [ -f "$entry" ] && [ ! -L "$entry" ] && printf '%s\n' "$name" >>"$list.new"
    done
    mv -f -- "$list.new" "$list"
    ;;
  *) echo "usage: output-folder.sh prepare|record DIR" >&2; exit 2 ;;
esac
