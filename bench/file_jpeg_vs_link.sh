#!/usr/bin/env bash
# Five 1600 x 1200 camera pictures acquired by JPEG file transfer at an emulated 115200 bit/s
# against the link's time for their files alone, and the bytes written per picture against a
# bitmap's: bench/file_jpeg_vs_link.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own with the emulator on COM1 (the acquisition benchmark's
# program, asked for JPEG files).
set -euo pipefail
source "$(dirname "$0")/camera_bench.sh"
CAMERA_BENCH_ARGS=jpeg camera_bench acquire_vs_link file_jpeg_vs_link RI97/CTG_0001 "${1:-}" "${2:-}"
