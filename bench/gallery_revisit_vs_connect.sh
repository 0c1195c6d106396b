#!/usr/bin/env bash
# The Camera press to the first page drawn on a second session over a 50-picture card, its
# thumbnails in the cache, against connecting and listing alone, at an emulated 115200 bit/s:
#   bench/gallery_revisit_vs_connect.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own with the emulator on COM1.
set -euo pipefail
source "$(dirname "$0")/camera_bench.sh"
camera_bench gallery_revisit_vs_connect gallery_revisit_vs_connect RI97 "${1:-}" "${2:-}"
