#!/usr/bin/env bash
# Building the first page's nine thumbnails of the 10000-picture gallery under Wine, against a plain
# listing of its folders: bench/gallery_load_page.sh [WIN_BUILD_DIR]
exec "$(dirname "$0")/gallery_load.sh" "${1:-}" page
