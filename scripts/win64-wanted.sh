#!/usr/bin/env bash
# Whether the 64-bit Windows build is wanted: where this machine cannot run Wine's 32-bit
# programs, it is the one the Windows tests and the main job can run; LMT_WIN64=1 asks for it anyway.
[ "${LMT_WIN64:-}" = 1 ] && exit 0
! LMT_WINEARCH=win32 "$(dirname "$0")/../tests/wine/rig.sh" can-run 2>/dev/null
