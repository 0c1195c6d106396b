#!/usr/bin/env bash
# The first page's nine thumbnails of the 10000-picture gallery against a plain listing.
exec "$(dirname "$0")/gallery_load.sh" "${1:-}" page
