#!/usr/bin/env bash
# Loading a camera picture's sound memo of three files at an emulated 115200 bit/s against the
# link's ceiling:
#   bench/memo_load_vs_link.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Builds the benchmark in the Windows build tree and the emulator in the native one, and runs it
# under Wine in a rig of its own with the emulator on COM1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win}")
native=$(realpath -m "${2:-$root/build/native}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target memo_load_vs_link >/dev/null
cmake --build "$native" --target camera_emulator >/dev/null
rig=$build/bench-memo-rig
work=$build/bench-memo
rm -rf "$work"; mkdir -p "$work/card"
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  "$root/tests/wine/rig.sh" stop "$rig"
}
"$root/tests/wine/rig.sh" setup "$rig" >/dev/null
trap cleanup EXIT
link=$rig/bench-camera
"$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" --model 0x1000100 --log "$work/emulator.log" \
  >"$work/emulator.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
"$root/tests/wine/map-com.sh" "$rig" COM1 "$link"
"$root/tests/wine/wine-run.sh" "$rig" "$build/bench/memo_load_vs_link.exe" "$work/card"
