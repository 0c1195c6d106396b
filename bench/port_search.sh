#!/usr/bin/env bash
# Automatic selection with no camera and twenty ports present (COM1 to COM20, each with a camera
# emulator that hears and answers nothing), against one of them alone:
#   bench/port_search.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own whose only ports are those twenty; each emulator is
# stopped by its process id at the end.
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
native=$(realpath -m "${2:-$wine_bench_root/build/native}")
wine_bench_build "${1:-}" port_search
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$wine_bench_root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" --target camera_emulator >/dev/null
work=$WINE_BENCH_BUILD/bench-port_search
rm -rf "$work"; mkdir -p "$work/card"
pids=()
wine_bench_rig "$WINE_BENCH_BUILD/bench-port_search-rig"
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; wine_bench_stop' EXIT
mapping=()
for n in $(seq 1 20); do
  link=$WINE_BENCH_RIG/bench-silent-COM$n
  rm -f "$link"
  "$native/tools/emulator/camera_emulator" --card "$work/card" --link "$link" --silent --log "$work/COM$n.log" \
    >"$work/COM$n.out" 2>&1 &
  pids+=($!)
  mapping+=("COM$n" "$link")
done
for ((i = 1; i < ${#mapping[@]}; i += 2)); do
  for _ in $(seq 1 100); do [ -L "${mapping[$i]}" ] && break; sleep 0.05; done
done
"$wine_bench_root/tests/wine/map-com.sh" "$WINE_BENCH_RIG" --only "${mapping[@]}"
wine_bench_run port_search
