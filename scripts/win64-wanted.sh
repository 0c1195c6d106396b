#!/usr/bin/env bash
# Whether the whole Windows suite runs on the 64-bit build as well: where this machine cannot run
# Wine's 32-bit programs it is the suite that can run; LMT_WIN64=1 asks for it anyway. Elsewhere
# only the 64-bit tests labelled win64main run on it (the 64-bit module through the 64-bit
# TWAINDSM, with no TWAIN_32.DLL).
[ "${LMT_WIN64:-}" = 1 ] && exit 0
! LMT_WINEARCH=win32 "$(dirname "$0")/../tests/wine/rig.sh" can-run 2>/dev/null
