#!/usr/bin/env bash
# Six camera pictures acquired from an emulator that does not pace its output: the time per
# picture beyond the camera's reads of their files, measured side by side:
#   bench/acquire_unpaced.sh [WIN_BUILD_DIR [NATIVE_BUILD_DIR]]
# Runs under Wine in a rig of its own with the emulator on COM1.
set -euo pipefail
source "$(dirname "$0")/camera_bench.sh"
CAMERA_BENCH_ARGS=camera camera_bench acquire_pace acquire_unpaced RI97 "${1:-}" "${2:-}" --no-pace
