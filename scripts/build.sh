#!/usr/bin/env bash
# Builds the native configuration (portable code, sanitizers) and the 32-bit Windows one; where
# this machine cannot run 32-bit programs (or LMT_WIN64=1), also the 64-bit Windows build of the
# same sources, which the Windows tests then run on instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake -S "$top" -B "$top/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build/native" -j "$jobs"
cmake -S "$top" -B "$top/build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$top/build/win" -j "$jobs"
if "$top/scripts/win64-wanted.sh"; then
  cmake -S "$top" -B "$top/build/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" >/dev/null
  cmake --build "$top/build/win64" -j "$jobs"
fi
