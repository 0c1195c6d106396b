#!/usr/bin/env bash
# The gallery loading benchmark natively, optimised and without sanitizers, on the POSIX file
# calls: bench/gallery_load_native.sh [BUILD_DIR [load|page]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench}")
mkdir -p "$build"
# The frame's edition table, as the build writes it.
cmake -DLMT_GENERATED_DIR="$build/generated" -P "$root/cmake/editions.cmake"
g++ -std=c++20 -O2 -DNDEBUG -I"$build/generated" -I"$root/gallery" -I"$root/pictures" -I"$root/source" -I"$root/camera" \
  -I"$root/transfer" -I"$root/tools/cardgen" -I"$root/tests/gallery_load" \
  "$root/bench/gallery_load.cpp" "$root/tests/gallery_load/local_files_posix.cpp" "$root/tools/cardgen/cardgen.cpp" "$root/tools/cardgen/raw.cpp" \
  "$root/gallery/load.cpp" "$root/gallery/load_posix.cpp" "$root/gallery/catalog.cpp" "$root/gallery/catalog_read.cpp" \
  "$root/pictures/thumbnail.cpp" "$root/pictures/bmp.cpp" "$root/pictures/jpeg_codec.cpp" "$root/pictures/decode.cpp" \
  "$root/pictures/dither.cpp" "$root/pictures/heap_block.cpp" "$root/pictures/rotate.cpp" \
  "$root/pictures/output_file_posix.cpp" "$root/source/frame.cpp" "$root/camera/camera_ui.cpp" \
  "$root/pictures/thumbnail_properties.cpp" "$root/pictures/thumbnail_cache.cpp" "$root/pictures/library_files_posix.cpp" "$root/imglib/imglib.cpp" \
  -ljpeg -o "$build/gallery_load"
mode=${2:-load}
"$build/gallery_load" "$build/gallery_load_card" "$mode" "gallery_${mode}_native_vs_listing"
