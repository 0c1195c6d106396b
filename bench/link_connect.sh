#!/usr/bin/env bash
# Connecting and negotiating against an emulator that accepts every rate, as a
# ratio of the pauses the connection must make (breaks, closes and the trials' 500 ms).
set -euo pipefail
source "$(dirname "$0")/link_build.sh"
"$LINK_BENCH_DIR/link_bench" connect "$LINK_BENCH_DIR/camera_emulator" "$LINK_BENCH_DIR/work"
