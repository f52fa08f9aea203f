#!/bin/sh
# Two builds of verodavo-open-once opening the same data-base file, taken in turns (A, B, A, B, ...)
# so that a change of the machine's load falls on both alike; prints the median wall time and the
# median CPU time (user + system) of each, and the inflate alone beside them. For a change of the
# open's machinery: keep the old build's tool aside, build the new one, and compare.
#
#   bench/open-side-by-side.sh TOOL_A TOOL_B FILE [runs]
#
# BUSY=n starts n busy loops for the time of the runs, so that the open competes for the cores as
# it does on a machine doing other work; the load average is printed before and after.
set -eu
a=$1 b=$2 file=$3 runs=${4:-7}
for tool in "$a" "$b"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

busy=
if [ "${BUSY:-0}" -gt 0 ]; then
    for _ in $(seq "$BUSY"); do
        sh -c 'while :; do :; done' &
        busy="$busy $!"
    done
    trap 'kill $busy 2>/dev/null' EXIT INT TERM
    sleep 1
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), busy loops: ${BUSY:-0}"

field() { printf '%s\n' "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One open: "wall_ms cpu_ms" of the open in a fresh process (cpu covers the whole process).
once() {
    out=$( { /usr/bin/time -f 'cpu=%U+%S' "$@" 2>&1; } )
    wall=$(field open_ms "$out")
    [ -n "$wall" ] || wall=$(field inflate_ms "$out")
    cpu=$(printf '%s\n' "$out" | sed -n 's/^cpu=//p' | awk -F+ '{ printf "%.0f", ($1 + $2) * 1000 }')
    echo "$wall $cpu"
}

wa= ca= wb= cb= wi= ci=
for _ in $(seq "$runs"); do
    set -- $(once "$a" "$file"); wa="$wa $1"; ca="$ca $2"
    set -- $(once "$b" "$file"); wb="$wb $1"; cb="$cb $2"
    set -- $(once "$a" "$file" --inflate); wi="$wi $1"; ci="$ci $2"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| tool | open (median of %s) | CPU of the process | runs |\n|---|---:|---:|---|\n' "$runs"
printf '| A %s | %s ms | %s ms | %s |\n' "$a" "$(median $wa)" "$(median $ca)" "$wa"
printf '| B %s | %s ms | %s ms | %s |\n' "$b" "$(median $wb)" "$(median $cb)" "$wb"
printf '| inflate alone | %s ms | %s ms | %s |\n' "$(median $wi)" "$(median $ci)" "$wi"
