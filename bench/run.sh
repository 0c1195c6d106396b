#!/usr/bin/env bash
# Runs every benchmark, or those named: run.sh [NAME...]
# A benchmark is an executable bench/*.sh other than this one; helpers that benchmarks source
# (link_build.sh, camera_bench.sh, wine_bench.sh) are not executable and are never run on their own.
# Each benchmark ends with one line "RESULT <name> ratio=<value> goal=<value>".
# A Wine benchmark (its usage takes a WIN_BUILD_DIR first) runs on each Windows build this machine
# can run: the 32-bit module's (build/win) and the 64-bit build's (build/win64), whose figures are
# named with "_64" after the benchmark's name.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
is_benchmark() { [ "$1" != run ] && [ -f "$here/$1.sh" ] && [ -x "$here/$1.sh" ]; }
is_wine_benchmark() { grep -q '^#.*\[WIN_BUILD_DIR' "$here/$1.sh"; }
if [ $# -gt 0 ]; then
  list=("$@")
else
  list=()
  for f in "$here"/*.sh; do
    name=$(basename "$f" .sh)
    if is_benchmark "$name"; then list+=("$name"); fi
  done
fi
# The Windows builds whose programs this machine runs, each as "ARCH DIR".
wine_builds=()
for build in "win32 $top/build/win" "win64 $top/build/win64"; do
  arch=${build%% *}
  if LMT_WINEARCH=$arch "$top/tests/wine/rig.sh" can-run; then
    wine_builds+=("$build")
  else
    echo "run.sh: the Wine benchmarks skip ${build#*$top/}" >&2
  fi
done
status=0
for name in "${list[@]}"; do
  if ! is_benchmark "$name"; then
    echo "== $name"
    echo "run.sh: $name is not a benchmark" >&2
    status=1
    continue
  fi
  if ! is_wine_benchmark "$name"; then
    echo "== $name"
    "$here/$name.sh" || status=1
    continue
  fi
  for build in "${wine_builds[@]}"; do
    echo "== $name (${build#*$top/})"
    LMT_WINEARCH=${build%% *} "$here/$name.sh" "${build#* }" || status=1
  done
done
exit $status
