#!/usr/bin/env bash
# Loading a local gallery of 10000 pictures against a plain listing of its folders: the benchmark
# built in a Windows build tree and run under Wine in a rig of its own, on the Win32 file operations:
#   bench/gallery_load.sh [WIN_BUILD_DIR [load|page]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target gallery_load_bench >/dev/null
rig=$build/bench-rig
"$root/tests/wine/rig.sh" setup "$rig" >/dev/null
trap '"$root/tests/wine/rig.sh" stop "$rig"' EXIT
"$root/tests/wine/wine-run.sh" "$rig" "$build/bench/gallery_load_bench.exe" 'C:\gallery_bench' "${2:-load}"
