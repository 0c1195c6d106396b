#!/usr/bin/env bash
# Staging a 1600 x 1200 raw colour picture through the library route against a JPEG of it through
# the direct route, built in a Windows build tree and run under Wine in a rig of its own:
#   bench/library_vs_direct.sh [WIN_BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
wine_bench_build "${1:-}" library_vs_direct
wine_bench_rig "$WINE_BENCH_BUILD/bench-rig-library"
wine_bench_run library_vs_direct 'C:\library_bench'
