#!/usr/bin/env bash
# Builds the native configuration (portable code, sanitizers), the 64-bit Windows module (for
# 64-bit applications; its tests run where the machine cannot run 32-bit programs, and a chosen
# set everywhere) and the 32-bit Windows one, whose installers carry both modules.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake -S "$top" -B "$top/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build/native" -j "$jobs"
cmake -S "$top" -B "$top/build/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build "$top/build/win64" -j "$jobs"
cmake -S "$top" -B "$top/build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DLMT_WIN64_EDITIONS="$top/build/win64/editions" >/dev/null
cmake --build "$top/build/win" -j "$jobs"
