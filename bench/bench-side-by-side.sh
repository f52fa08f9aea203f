#!/bin/sh
# Two builds of one benchmark program taken in turns (A, B, A, B, ...), each run asked for its
# medians, so that a change of the machine's speed between runs, often a third or more here, falls
# on both alike; prints each run's CPU-time medians on one line. For a change of a timed path: keep
# the old build's program aside, build the new one, and compare.
#
#   bench/bench-side-by-side.sh PROGRAM_A PROGRAM_B FILTER [rounds]
#
# e.g. bench/bench-side-by-side.sh /tmp/bench_registersort build/ci/bench/bench_registersort \
#          'BM_SortBy(Amount|Description)/' 3
set -eu
a=$1 b=$2 filter=$3 rounds=${4:-3}
for program in "$a" "$b"; do
    [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$rounds"); do
    for side in A B; do
        program=$a
        [ "$side" = B ] && program=$b
        printf '%s' "$side"
        "$program" --benchmark_filter="$filter" --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true 2>/dev/null |
            awk '$1 ~ /_median$/ { sub("_median", "", $1); printf "  %s %s %s", $1, $4, $5 } END { print "" }'
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
