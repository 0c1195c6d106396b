# Runs a Windows benchmark under Wine in a rig of its own with the camera emulator on COM1
# (sourced by the camera benchmarks):
#   camera_bench TARGET NAME CARD-FOLDER WIN_BUILD_DIR NATIVE_BUILD_DIR [EMULATOR OPTIONS...]
# Builds TARGET in the Windows build tree and the emulator in the native one (configuring either
# when it is missing), makes an empty card with CARD-FOLDER in WIN_BUILD_DIR/bench-NAME, serves
# it, and runs TARGET with the card's folder (and the words of CAMERA_BENCH_ARGS).
source "$(dirname "${BASH_SOURCE[0]}")/wine_bench.sh"

camera_bench() {
  local target=$1 name=$2 folder=$3
  local native
  native=$(realpath -m "${5:-$wine_bench_root/build/native}")
  wine_bench_build "${4:-}" "$target"
  shift 5 || shift $#
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$wine_bench_root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$native" --target camera_emulator >/dev/null
  local work=$WINE_BENCH_BUILD/bench-$name
  rm -rf "$work"; mkdir -p "$work/card/$folder"
  CAMERA_BENCH_PID=
  wine_bench_rig "$WINE_BENCH_BUILD/bench-$name-rig"
  trap 'if [ -n "$CAMERA_BENCH_PID" ]; then kill "$CAMERA_BENCH_PID" 2>/dev/null || true; wait "$CAMERA_BENCH_PID" 2>/dev/null || true; fi
        wine_bench_stop' EXIT
  local link=$WINE_BENCH_RIG/bench-camera
  "$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" "$@" --log "$work/emulator.log" \
    >"$work/emulator.out" 2>&1 &
  CAMERA_BENCH_PID=$!
  for _ in $(seq 1 100); do [ -L "$link" ] && break; sleep 0.05; done
  "$wine_bench_root/tests/wine/map-com.sh" "$WINE_BENCH_RIG" COM1 "$link"
  # shellcheck disable=SC2086 # CAMERA_BENCH_ARGS: further words for the program
  wine_bench_run "$target" "$work/card" ${CAMERA_BENCH_ARGS:-}
}
