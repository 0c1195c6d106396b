#!/usr/bin/env bash
# Runs a Windows test on a rig of the given Wine architecture (needs-wine.sh win32|win64 COMMAND
# [ARGS...]), or skips it with 77 where this machine cannot run that Wine's programs.
arch=$1; shift
export LMT_WINEARCH=$arch
"$(dirname "$0")/rig.sh" can-run || exit $?
exec "$@"
