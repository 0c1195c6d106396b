#!/usr/bin/env bash
# Runs a Windows test (needs-wine.sh COMMAND [ARGS...]), or skips it with 77 where this machine
# cannot run Wine's 32-bit programs.
"$(dirname "$0")/rig.sh" can-run || exit $?
exec "$@"
