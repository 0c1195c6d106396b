#!/usr/bin/env bash
# Dithering a page of nine 80 x 60 thumbnails to the cube palette, as a ratio of decoding them:
#   bench/decode_vs_libjpeg_dither.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/decode_vs_libjpeg.sh" "${1:-$here/../build/bench}" dither
