#!/usr/bin/env bash
# The receive road against its yardstick, side by side: every display mode's flood_bench run is
# paired with a `cat` of the same kind of pty to /dev/null (flood_bench --cat) run just before it,
# RUNS rounds interleaved; prints the median MB/s of both and the median of the pairs' ratios,
# which holds on a noisy machine where the MB/s do not.
#
# usage: bench/flood_vs_cat.sh [BUILD_DIR]     (MB=30 RUNS=5 MODES="text hex timestamps")
set -euo pipefail

BUILD=${1:-build}
MB=${MB:-30}
RUNS=${RUNS:-5}
MODES=${MODES:-text hex timestamps}
FLOOD="$BUILD/bench/flood_bench"
[ -x "$FLOOD" ] || { echo "build flood_bench first: cmake --build $BUILD --target flood_bench" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

flags() {
    case "$1" in
    text) echo "--limit-kb 1024" ;;
    hex) echo "--limit-kb 1024 --hex" ;;
    timestamps) echo "--limit-kb 1024 --timestamps" ;;
    text-no-log) echo "--no-log" ;;
    *) echo "unknown mode $1" >&2; exit 2 ;;
    esac
}
rate() { sed -n 's/^RESULT .*mbps=\([0-9.]*\).*/\1/p'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((round = 1; round <= RUNS; ++round)); do
    for mode in $MODES; do
        cat_rate=$("$FLOOD" --cat --mb "$MB" | rate)
        # shellcheck disable=SC2046
        out=$("$FLOOD" --mb "$MB" $(flags "$mode") 2>/dev/null) || true
        road_rate=$(echo "$out" | rate)
        echo "$out" | grep -q 'log_ok=1' || echo "round $round, $mode: the check failed" >&2
        [ -n "$cat_rate" ] && [ -n "$road_rate" ] || continue
        echo "$cat_rate" >>"$WORK/$mode.cat"
        echo "$road_rate" >>"$WORK/$mode.road"
        awk -v r="$road_rate" -v c="$cat_rate" 'BEGIN { printf "%.3f\n", r / c }' >>"$WORK/$mode.ratio"
        echo "round $round, $mode: cat $cat_rate MB/s, road $road_rate MB/s" >&2
    done
done

printf '%-12s %12s %12s %10s\n' mode "cat MB/s" "road MB/s" ratio
for mode in $MODES; do
    printf '%-12s %12s %12s %10s\n' "$mode" "$(median <"$WORK/$mode.cat")" \
        "$(median <"$WORK/$mode.road")" "$(median <"$WORK/$mode.ratio")"
done
