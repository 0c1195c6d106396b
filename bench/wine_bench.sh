# What the benchmarks that run under Wine share (sourced by them):
#   wine_bench_build DIR TARGET...  the Windows build tree DIR with TARGET built; DIR defaults to
#                                   build/win, or build/win64 with LMT_WINEARCH=win64, which also
#                                   makes a missing tree a 64-bit one; sets WINE_BENCH_BUILD, and
#                                   LMT_WINEARCH to the tree's architecture
#   wine_bench_rig RIGDIR           a rig of that architecture, stopped (wine_bench_stop) when the
#                                   benchmark exits
#   wine_bench_run PROGRAM [ARGS...] runs the tree's bench/PROGRAM.exe in the rig; the 64-bit
#                                   build's figure is named with "_64" after the benchmark's name
wine_bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

wine_bench_build() {
  local dir=$1; shift
  local fallback=$wine_bench_root/build/win
  [ "${LMT_WINEARCH:-win32}" = win64 ] && fallback=$wine_bench_root/build/win64
  WINE_BENCH_BUILD=$(realpath -m "${dir:-$fallback}")
  if [ ! -f "$WINE_BENCH_BUILD/CMakeCache.txt" ]; then
    local toolchain=mingw-i686
    [ "${LMT_WINEARCH:-win32}" = win64 ] && toolchain=mingw-x86_64
    cmake -S "$wine_bench_root" -B "$WINE_BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$wine_bench_root/cmake/$toolchain.cmake" >/dev/null
  fi
  if grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw-x86_64\.cmake$' "$WINE_BENCH_BUILD/CMakeCache.txt"; then
    export LMT_WINEARCH=win64
  else
    export LMT_WINEARCH=win32
  fi
  cmake --build "$WINE_BENCH_BUILD" --target "$@" >/dev/null
}

wine_bench_rig() {
  WINE_BENCH_RIG=$1
  "$wine_bench_root/tests/wine/rig.sh" setup "$WINE_BENCH_RIG" >/dev/null
  trap wine_bench_stop EXIT
}

wine_bench_stop() { "$wine_bench_root/tests/wine/rig.sh" stop "$WINE_BENCH_RIG"; }

wine_bench_run() {
  local program=$1; shift
  if [ "$LMT_WINEARCH" = win64 ]; then
    "$wine_bench_root/tests/wine/wine-run.sh" "$WINE_BENCH_RIG" "$WINE_BENCH_BUILD/bench/$program.exe" "$@" |
      sed -u 's/^RESULT \([^ ]*\)/RESULT \1_64/'
  else
    "$wine_bench_root/tests/wine/wine-run.sh" "$WINE_BENCH_RIG" "$WINE_BENCH_BUILD/bench/$program.exe" "$@"
  fi
}
