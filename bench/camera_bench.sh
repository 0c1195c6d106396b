# Runs a Windows benchmark under Wine in a rig of its own with the camera emulator on COM1
# (sourced by the camera benchmarks):
#   camera_bench TARGET NAME CARD-FOLDER WIN_BUILD_DIR NATIVE_BUILD_DIR [EMULATOR OPTIONS...]
# Builds TARGET in the Windows build tree and the emulator in the native one (configuring either
# when it is missing), makes an empty card with CARD-FOLDER in WIN_BUILD_DIR/bench-NAME, serves
# it, and runs TARGET with the card's folder (and the words of CAMERA_BENCH_ARGS).
camera_bench() {
  local target=$1 name=$2 folder=$3
  local root build native
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$(realpath -m "${4:-$root/build/win}")
  native=$(realpath -m "${5:-$root/build/native}")
  shift 5 || shift $#
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  fi
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target "$target" >/dev/null
  cmake --build "$native" --target camera_emulator >/dev/null
  CAMERA_BENCH_RIG=$build/bench-$name-rig
  local work=$build/bench-$name
  rm -rf "$work"; mkdir -p "$work/card/$folder"
  CAMERA_BENCH_PID=
  trap 'if [ -n "$CAMERA_BENCH_PID" ]; then kill "$CAMERA_BENCH_PID" 2>/dev/null || true; wait "$CAMERA_BENCH_PID" 2>/dev/null || true; fi
        "'"$root"'/tests/wine/rig.sh" stop "$CAMERA_BENCH_RIG"' EXIT
  "$root/tests/wine/rig.sh" setup "$CAMERA_BENCH_RIG" >/dev/null
  local link=$CAMERA_BENCH_RIG/bench-camera
  "$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" "$@" --log "$work/emulator.log" \
    >"$work/emulator.out" 2>&1 &
  CAMERA_BENCH_PID=$!
  for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
  "$root/tests/wine/map-com.sh" "$CAMERA_BENCH_RIG" COM1 "$link"
  # shellcheck disable=SC2086 # CAMERA_BENCH_ARGS: further words for the program
  "$root/tests/wine/wine-run.sh" "$CAMERA_BENCH_RIG" "$build/bench/$target.exe" "$work/card" ${CAMERA_BENCH_ARGS:-}
}
