# Builds the native camera stack benchmark and the emulator, optimised, into
# $LINK_BENCH_DIR (sourced by the link benchmarks).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LINK_BENCH_DIR=${LINK_BENCH_DIR:-$top/build/bench-link}
mkdir -p "$LINK_BENCH_DIR"
cam=$top/camera
g++ -std=c++20 -O2 -I"$cam" -o "$LINK_BENCH_DIR/camera_emulator" "$top"/tools/emulator/*.cpp "$cam/crc.cpp" || exit 1
# The whole camera folder but its Win32 files, so that a new file of the stack is compiled too.
sources=()
for f in "$cam"/*.cpp; do
  case $f in *_win32.cpp) ;; *) sources+=("$f") ;; esac
done
g++ -std=c++20 -O2 -I"$cam" -o "$LINK_BENCH_DIR/link_bench" "$top/bench/link_bench.cpp" "${sources[@]}" || exit 1
