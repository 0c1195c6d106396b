#!/usr/bin/env bash
# A 1 MB camera file downloaded at an emulated 115200 bit/s, as a ratio of the
# protocol's ceiling at that rate (every packet, acknowledgement and request at 11 bits a byte).
set -euo pipefail
source "$(dirname "$0")/link_build.sh"
"$LINK_BENCH_DIR/link_bench" throughput "$LINK_BENCH_DIR/camera_emulator" "$LINK_BENCH_DIR/work"
