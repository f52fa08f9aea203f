#!/usr/bin/env bash
# Runs each built fuzz target for a short time over its seed corpus, `jobs` targets at a time
# (default 1); a crash fails the run.
set -euo pipefail
dir=$1
seconds=$2
jobs=${3:-1}
shopt -s nullglob
root=$(cd "$(dirname "$0")/.." && pwd)

# Fuzzes one binary over a private copy of its seeds; its log is kept only when it fails.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    tail -n 60 "$corpus.log"
    echo "fuzz target $name failed"
    rm -rf "$corpus"
    return 1
  fi
  rm -rf "$corpus" "$corpus.log"
}

targets=()
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done

failed=0
running=0
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz targets run: ${#targets[@]}"
