#!/usr/bin/env bash
# JPEG and TIFF file transfers end to end, then their files checked with Debian's tools:
#   file_formats_wine.sh RIGDIR TOOLS TESTEXE WORKDIR COUNT MODULE first|second [emulator options...]
# The acquisition runs as the other acquisition tests do (acquire_wine.sh: a generated card, the
# emulator on COM1); the files land in WORKDIR/files, which file_formats_check.py then reads.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rig=$1; tools=$2; exe=$3; work=$(realpath -m "$4"); count=$5; module=$6; gallery=$7; shift 7
"$here/../acquire/acquire_wine.sh" "$rig" "$tools" "$exe" "$work" "$count" "$module" "$work/card" "$work/files" \
  "$gallery" "--gtest_filter=$([ "$gallery" = second ] && echo '*SecondGallery*' || echo '*CameraPictures*')" -- "$@" || exit 1
python3 "$here/file_formats_check.py" "$work/files" "$work/card"
