#!/usr/bin/env bash
# Builds the memory-transfer benchmark in a Windows build tree and runs it under Wine in a rig of its own:
#   bench/memxfer_vs_native.sh [WIN_BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/wine_bench.sh"
wine_bench_build "${1:-}" memxfer_vs_native
wine_bench_rig "$WINE_BENCH_BUILD/bench-rig"
wine_bench_run memxfer_vs_native "$wine_bench_root/capabilities/settings"
