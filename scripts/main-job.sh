#!/usr/bin/env bash
# The main job: build, bring up Wine with the source installed, open it in the TWAIN
# test application through the Source Manager, print its identity and close it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" >/dev/null
rig=$top/build/main-job/rig
trap '"$top/tests/wine/rig.sh" stop "$rig"' EXIT
"$top/tests/wine/rig.sh" setup "$rig" >/dev/null
"$top/tests/wine/wine-run.sh" "$rig" "$top/build/win/tools/twainapp.exe" \
  --install "$top/build/win/editions/${LMT_EDITION:-orvane}/LMT_32.ds" identity
