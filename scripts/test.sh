#!/usr/bin/env bash
# Runs every test: the native ones, then those under Wine (which bring up their own prefix and X server).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" || exit 1
"$top/scripts/build.sh" || exit 1

passed=0 failed=0 skipped=0
run() {
  local dir=$1 log
  shift
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee "$log"
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  # ctest counts a skipped test among the passed ones and lists it as "N - name (Skipped)".
  local s
  s=$(grep -cE '^[[:space:]]*[0-9]+ - .+ \(Skipped\)$' "$log")
  rm -f "$log"
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  local f t
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f - s)); failed=$((failed + f)); skipped=$((skipped + s))
}
run "$top/build/native"
# The Windows tests of the 32-bit module need Wine's 32-bit programs; a machine that cannot run
# them skips them, saying why, and runs the same tests on the 64-bit build instead.
"$top/tests/wine/rig.sh" can-run || echo "test: the 32-bit module's Windows tests below are skipped on this machine"
run "$top/build/win"
# The 64-bit module ships: its own tests (labelled win64main) run everywhere, the whole Windows
# suite on it where the 32-bit one cannot run.
if "$top/scripts/win64-wanted.sh"; then
  echo "test: the Windows tests on the 64-bit build of the same sources"
  run "$top/build/win64"
else
  echo "test: the 64-bit module's own tests"
  run "$top/build/win64" -L win64main
fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
