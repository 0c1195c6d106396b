#!/usr/bin/env bash
# Six pictures acquired from a PC folder, and six from a samples folder: the time per picture
# beyond decoding them, measured side by side (the larger of the two):
#   bench/acquire_folder_per_picture.sh [WIN_BUILD_DIR]
# Runs under Wine in a rig of its own.
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
wine_bench_build "${1:-}" acquire_pace
work=$WINE_BENCH_BUILD/bench-acquire_folder_per_picture
rm -rf "$work"; mkdir -p "$work"
wine_bench_rig "$WINE_BENCH_BUILD/bench-acquire_folder_per_picture-rig"
wine_bench_run acquire_pace "$work" folder
