#!/usr/bin/env bash
# Kills a saving program with SIGKILL at random moments and checks after each kill that the data
# base still opens and still holds every transaction whose save answered 0, by either saver. Two
# savers at a time, so that their saves, merging and plain, race each other and the openings.
# Not part of CI:
#   bench/kill-during-save.sh <build folder> [seconds=180] [transactions=100000]
set -euo pipefail
build=${1:?usage: $0 <build folder> [seconds] [transactions]}
seconds=${2:-180}
transactions=${3:-100000}
loop="$build/bench/save_loop"
generate="$build/tools/verodavo-generate"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/Large.lgd"
"$generate" "$file" "$transactions" 7 >/dev/null
"$loop" check "$file"
end=$((SECONDS + seconds))
kills=0
failures=0
losses=0
while ((SECONDS < end)); do
  "$loop" save "$file" >>"$work/saves.log" 2>>"$work/savers.log" &
  first=$!
  "$loop" save "$file" >>"$work/saves.log" 2>>"$work/savers.log" &
  second=$!
  # Anywhere from the opening to the middle of a few saves.
  sleep "$((RANDOM % 4)).$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$first" 2>/dev/null || true
  sleep "0.$((RANDOM % 10))"
  kill -9 "$second" 2>/dev/null || true
  { wait "$first" || true; wait "$second" || true; } 2>/dev/null
  kills=$((kills + 2))
  if ! "$loop" check "$file"; then
    failures=$((failures + 1))
    cp "$file" "$work/../kill-during-save-failure-$kills.lgd" || true
    echo "the file does not open after $kills kills"
  elif ! "$loop" holds "$file" "$work/saves.log" 2>>"$work/losses.log"; then
    losses=$((losses + 1))
    cp "$file" "$work/../kill-during-save-loss-$kills.lgd" || true
    echo "saves that answered 0 are lost after $kills kills"
  fi
done
size=$(stat -c %s "$file")
saves=$(wc -l <"$work/saves.log")
echo "kills: $kills, saves completed: $saves, files that did not open: $failures," \
  "checks that found completed saves lost: $losses, final size: $size bytes"
if [ -s "$work/savers.log" ]; then
  echo "savers reported:"
  sort "$work/savers.log" | uniq -c
fi
if [ -s "$work/losses.log" ]; then
  echo "lost saves (first few):"
  head -n 20 "$work/losses.log"
fi
((failures == 0 && losses == 0))
