#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 600), all at once, with seeds from
# the card generator. Logs and corpora in BUILD (default build/fuzz):  fuzz/run.sh [SECONDS [BUILD]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$(realpath -m "${2:-$root/build/fuzz}")
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j8 >/dev/null
mkdir -p "$build/seeds" "$build/corpus" "$build/crashes"
"$build/fuzz_seeds" "$build/seeds"
pids=()
for target in catalog tiff heap_block jpeg imglib_raw imglib_properties wav reply settings_text bitmap_loader thumbnail_cache; do
  mkdir -p "$build/corpus/$target" "$build/crashes/$target" "$build/seeds/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target/" "$build/corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in catalog tiff heap_block jpeg imglib_raw imglib_properties wav reply settings_text bitmap_loader thumbnail_cache; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo "?")
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  echo "fuzz_$target: executions $runs, crashes $crashes"
done
exit $status
