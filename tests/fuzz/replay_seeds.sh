#!/usr/bin/env bash
# Writes the card generator's seeds into SEEDS (a folder of the build tree) and runs each fuzz
# target's native replay over its own:  replay_seeds.sh SEEDS FUZZ_SEEDS REPLAY_DIR
set -euo pipefail
seeds=$1 writer=$2 dir=$3
mkdir -p "$seeds"
"$writer" "$seeds"
status=0
for replay in "$dir"/fuzz_*_replay; do
  target=$(basename "$replay" _replay)
  target=${target#fuzz_}
  inputs=()
  [ -d "$seeds/$target" ] && inputs+=("$seeds/$target")
  printf '%s: ' "$target"
  "$replay" "${inputs[@]}" || { echo "fuzz_$target failed"; status=1; }
done
exit $status
