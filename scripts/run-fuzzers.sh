#!/usr/bin/env bash
# Runs each built fuzz target for a short time over its seed corpus; a crash fails the run.
set -euo pipefail
dir=$1
seconds=$2
shopt -s nullglob
root=$(cd "$(dirname "$0")/.." && pwd)
count=0
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 || {
    tail -n 60 "$corpus.log"; echo "fuzz target $name failed"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
  count=$((count + 1))
done
echo "fuzz targets run: $count"
