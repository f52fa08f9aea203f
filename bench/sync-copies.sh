#!/usr/bin/env bash
# Two programs work on two copies of one data base, each in a folder of its own: they add, edit
# and delete transactions with pauses, save, and run Sync now with the other copy, and are killed
# with SIGKILL now and then. At the end each copy is synchronised once more with the other; both
# must open, hold the same transactions, and hold every change whose save or synchronisation
# answered 0. Not part of CI:
#   bench/sync-copies.sh <build folder> [seconds=180]
set -euo pipefail
build=${1:?usage: $0 <build folder> [seconds]}
seconds=${2:-180}
loop="$build/bench/sync_loop"
generate="$build/tools/verodavo-generate"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/b"
a="$work/a/Home.lgd"
b="$work/b/Home.lgd"
"$generate" "$a" 1000 7 >/dev/null
cp "$a" "$b"
end=$((SECONDS + seconds))
kills=0
runs=0
while ((SECONDS < end)); do
  "$loop" work "$a" "$b" A >>"$work/a.log" 2>>"$work/programs.log" &
  first=$!
  "$loop" work "$b" "$a" B >>"$work/b.log" 2>>"$work/programs.log" &
  second=$!
  runs=$((runs + 2))
  sleep "$((RANDOM % 6)).$((RANDOM % 10))"
  # Now one program, now the other, now both, at any moment of their work.
  case $((RANDOM % 3)) in
    0) kill -9 "$first" 2>/dev/null || true ;;
    1) kill -9 "$second" 2>/dev/null || true ;;
    *) kill -9 "$first" "$second" 2>/dev/null || true ;;
  esac
  sleep "0.$((RANDOM % 10))"
  kill -9 "$first" "$second" 2>/dev/null || true
  { wait "$first" || true; wait "$second" || true; } 2>/dev/null
  kills=$((kills + 2))
done
"$loop" finish "$a" "$b"
"$loop" finish "$b" "$a"
echo "runs: $runs, kills: $kills"
if [ -s "$work/programs.log" ]; then
  echo "programs reported:"
  sort "$work/programs.log" | uniq -c
fi
"$loop" verify "$a" "$b" "$work/a.log" "$work/b.log"
