#!/usr/bin/env bash
# Runs every benchmark, or those named: run.sh [NAME...]
# A benchmark is an executable bench/*.sh other than this one; helpers that benchmarks source
# (link_build.sh) are not executable and are never run on their own.
# Each benchmark ends with one line "RESULT <name> ratio=<value> goal=<value>".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
is_benchmark() { [ "$1" != run ] && [ -f "$here/$1.sh" ] && [ -x "$here/$1.sh" ]; }
if [ $# -gt 0 ]; then
  list=("$@")
else
  list=()
  for f in "$here"/*.sh; do
    name=$(basename "$f" .sh)
    if is_benchmark "$name"; then list+=("$name"); fi
  done
fi
status=0
for name in "${list[@]}"; do
  echo "== $name"
  if ! is_benchmark "$name"; then
    echo "run.sh: $name is not a benchmark" >&2
    status=1
    continue
  fi
  "$here/$name.sh" || status=1
done
exit $status
