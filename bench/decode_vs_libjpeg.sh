#!/usr/bin/env bash
# Builds and runs the decoding benchmark natively, optimised and without sanitizers:
#   bench/decode_vs_libjpeg.sh [BUILD_DIR [dither]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench}")
mkdir -p "$build"
# The frame's edition table, as the build writes it.
cmake -DLMT_GENERATED_DIR="$build/generated" -P "$root/cmake/editions.cmake"
g++ -std=c++20 -O2 -DNDEBUG -I"$build/generated" -I"$root/pictures" -I"$root/source" -I"$root/camera" -I"$root/tools/cardgen" \
  "$root/bench/decode_vs_libjpeg.cpp" "$root/tools/cardgen/cardgen.cpp" "$root/tools/cardgen/raw.cpp" \
  "$root/pictures/bmp.cpp" "$root/pictures/jpeg_codec.cpp" "$root/pictures/decode.cpp" \
  "$root/pictures/dither.cpp" "$root/pictures/output_file_posix.cpp" "$root/source/frame.cpp" \
  "$root/camera/camera_ui.cpp" \
  -ljpeg -o "$build/decode_vs_libjpeg"
"$build/decode_vs_libjpeg" "$build/decode_vs_libjpeg.bmp" ${2:-}
