#!/usr/bin/env bash
# Acquiring five 1600 x 1200 camera pictures at an emulated 115200 bit/s against the link's ceiling:
#   bench/acquire_vs_link.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own with the emulator on COM1.
set -euo pipefail
source "$(dirname "$0")/camera_bench.sh"
camera_bench acquire_vs_link acquire RI97/CTG_0001 "${1:-}" "${2:-}"
