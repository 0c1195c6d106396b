#!/usr/bin/env bash
# Loading a local gallery of 10000 pictures against a plain listing of its folders: the benchmark
# built in a Windows build tree and run under Wine in a rig of its own, on the Win32 file operations:
#   bench/gallery_load.sh [WIN_BUILD_DIR [load|page]]
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
wine_bench_build "${1:-}" gallery_load_bench
wine_bench_rig "$WINE_BENCH_BUILD/bench-rig"
wine_bench_run gallery_load_bench 'C:\gallery_bench' "${2:-load}"
