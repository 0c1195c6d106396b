#!/usr/bin/env bash
# Builds the memory-transfer benchmark in a Windows build tree and runs it under Wine in a rig of its own:
#   bench/memxfer_vs_native.sh [WIN_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target memxfer_vs_native >/dev/null
rig=$build/bench-rig
"$root/tests/wine/rig.sh" setup "$rig" >/dev/null
trap '"$root/tests/wine/rig.sh" stop "$rig"' EXIT
"$root/tests/wine/wine-run.sh" "$rig" "$build/bench/memxfer_vs_native.exe" "$root/capabilities/settings"
