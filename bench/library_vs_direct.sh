#!/usr/bin/env bash
# Staging a 1600 x 1200 raw colour picture through the library route against a JPEG of it through
# the direct route, built in a Windows build tree and run under Wine in a rig of its own:
#   bench/library_vs_direct.sh [WIN_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target library_vs_direct >/dev/null
rig=$build/bench-rig-library
"$root/tests/wine/rig.sh" setup "$rig" >/dev/null
trap '"$root/tests/wine/rig.sh" stop "$rig"' EXIT
"$root/tests/wine/wine-run.sh" "$rig" "$build/bench/library_vs_direct.exe" 'C:\library_bench'
