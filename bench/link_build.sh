# Builds the native camera stack benchmark and the emulator, optimised, into
# $LINK_BENCH_DIR (sourced by the link benchmarks).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LINK_BENCH_DIR=${LINK_BENCH_DIR:-$top/build/bench-link}
mkdir -p "$LINK_BENCH_DIR"
cam=$top/camera
g++ -std=c++20 -O2 -I"$cam" -o "$LINK_BENCH_DIR/camera_emulator" "$top"/tools/emulator/*.cpp "$cam/crc.cpp" || exit 1
g++ -std=c++20 -O2 -I"$cam" -o "$LINK_BENCH_DIR/link_bench" "$top/bench/link_bench.cpp" \
    "$cam"/{port,link,connection,commands,files,camera_ui,crc,port_posix,files_local_posix}.cpp || exit 1
