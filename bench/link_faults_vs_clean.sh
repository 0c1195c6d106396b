#!/usr/bin/env bash
# A 1 MB camera file downloaded at an emulated 115200 bit/s with 3% of the data packets spoiled
# (corrupt CRC, dropped, start or end byte spoiled, a byte lost, a burst: 0.5% each), as a ratio of
# the same download on a clean line.
set -euo pipefail
source "$(dirname "$0")/link_build.sh"
"$LINK_BENCH_DIR/link_bench" faults "$LINK_BENCH_DIR/camera_emulator" "$LINK_BENCH_DIR/work-faults" 1024
