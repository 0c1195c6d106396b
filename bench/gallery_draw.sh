#!/usr/bin/env bash
# Drawing the opening page of a 10000-picture gallery in the main window (its nine thumbnails
# loaded as the cells are drawn) against a plain listing of its folders, under Wine on Xvfb in a
# rig of its own: bench/gallery_draw.sh [WIN_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target gallery_draw_bench >/dev/null
rig=$build/bench-draw-rig
"$root/tests/wine/rig.sh" setup "$rig" >/dev/null
trap '"$root/tests/wine/rig.sh" stop "$rig"' EXIT
"$root/tests/wine/wine-run.sh" "$rig" "$build/bench/gallery_draw_bench.exe" 'C:\gallery_draw'
