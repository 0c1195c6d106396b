#!/usr/bin/env bash
# Loading a camera picture's sound memo of three files at an emulated 115200 bit/s against the
# link's ceiling:
#   bench/memo_load_vs_link.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own with the emulator (the second edition's camera) on COM1.
set -euo pipefail
source "$(dirname "$0")/camera_bench.sh"
camera_bench memo_load_vs_link memo . "${1:-}" "${2:-}" --model 0x1000100
