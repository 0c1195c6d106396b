#!/usr/bin/env bash
# Runs every benchmark (bench/*.sh but this one), or those named: run.sh [NAME...]
# Each benchmark ends with one line "RESULT <name> ratio=<value> goal=<value>".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then
  list=("$@")
else
  list=()
  for f in "$here"/*.sh; do [ "$(basename "$f")" = run.sh ] || list+=("$(basename "$f" .sh)"); done
fi
status=0
for name in "${list[@]}"; do
  echo "== $name"
  "$here/$name.sh" || status=1
done
exit $status
