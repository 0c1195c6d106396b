#!/usr/bin/env bash
# Drawing the opening page of a 10000-picture gallery in the main window (its nine thumbnails
# loaded as the cells are drawn) against a plain listing of its folders, under Wine on Xvfb in a
# rig of its own: bench/gallery_draw.sh [WIN_BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
wine_bench_build "${1:-}" gallery_draw_bench
wine_bench_rig "$WINE_BENCH_BUILD/bench-draw-rig"
wine_bench_run gallery_draw_bench 'C:\gallery_draw'
