#!/bin/sh
# Opening beside zlib: generates data bases of 10,000, 100,000 and 1,000,000 transactions (kept in
# the folder between runs), then opens each in a fresh process and inflates its body in another,
# three times each, and prints the medians as a table. Peak memory is the open's whole process;
# "peak ÷ stream" sets what the open added to the process against the inflated record stream.
#
#   bench/open-table.sh [build folder] [data folder] [sizes...]
#
# OPEN_TABLE_PAUSE=seconds waits that long before each open and each inflate: on a virtual machine
# whose host takes freed memory back after a moment, each open then runs in memory that the host
# must provide afresh, as the first open after a while does.
set -eu
build=${1:-build/ci}
data=${2:-${TMPDIR:-/tmp}/verodavo-open-table}
shift 2 2>/dev/null || shift $#
sizes=${*:-10000 100000 1000000}
generate=$build/tools/verodavo-generate
open=$build/tools/verodavo-open-once
for tool in "$generate" "$open"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tools first" >&2; exit 1; }
done
mkdir -p "$data"

# The value of name=... on a line of name=value pairs.
field() { printf '%s\n' "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

printf '| transactions | open | inflate | open ÷ inflate | peak memory | inflated stream | peak ÷ stream |\n'
printf '|---:|---:|---:|---:|---:|---:|---:|\n'
for n in $sizes; do
    file=$data/generated-$n.lgd
    [ -f "$file" ] || "$generate" "$file" "$n" 42
    opens= peaks= grown= inflates=
    for run in 1 2 3; do
        sleep "${OPEN_TABLE_PAUSE:-0}"
        line=$("$open" "$file")
        [ "$(field result "$line")" = 0 ] || { echo "cannot open $file: $line" >&2; exit 1; }
        opens="$opens $(field open_ms "$line")"
        peaks="$peaks $(field peak_kib "$line")"
        grown="$grown $(( $(field peak_kib "$line") - $(field start_kib "$line") ))"
        sleep "${OPEN_TABLE_PAUSE:-0}"
        line=$("$open" "$file" --inflate)
        inflates="$inflates $(field inflate_ms "$line")"
        stream=$(field inflated_bytes "$line")
    done
    o=$(median3 $opens); i=$(median3 $inflates); p=$(median3 $peaks); g=$(median3 $grown)
    awk -v n="$n" -v o="$o" -v i="$i" -v p="$p" -v g="$g" -v s="$stream" 'BEGIN {
        printf "| %d | %.1f ms | %.1f ms | %.2f | %.1f MiB | %.1f MiB | %.2f |\n",
            n, o, i, o / i, p / 1024, s / 1048576, g * 1024 / s }'
done
