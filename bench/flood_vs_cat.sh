#!/usr/bin/env bash
# The receive road against its yardstick, side by side: for every display mode, one flood_bench
# process runs RUNS rounds, each a `cat` of a pty to /dev/null (head -c, the same writer) and
# then the road; prints the median MB/s of both and the median and quartiles of the rounds'
# ratios, which hold on a noisy machine where the MB/s do not.
#
# usage: bench/flood_vs_cat.sh [BUILD_DIR]     (MB=50 RUNS=30 MODES="text hex timestamps")
set -euo pipefail

BUILD=${1:-build}
MB=${MB:-50}
RUNS=${RUNS:-30}
MODES=${MODES:-text hex timestamps}
FLOOD="$BUILD/bench/flood_bench"
[ -x "$FLOOD" ] || { echo "build flood_bench first: cmake --build $BUILD --target flood_bench" >&2; exit 2; }

flags() {
    case "$1" in
    text) echo "--limit-kb 1024" ;;
    hex) echo "--limit-kb 1024 --hex" ;;
    timestamps) echo "--limit-kb 1024 --timestamps" ;;
    *) echo "unknown mode $1" >&2; exit 2 ;;
    esac
}
field() { sed -n "s/^RESULT .* $1=\([0-9.]*\).*/\1/p"; }

printf '%-12s %10s %10s %10s %18s %s\n' mode "cat MB/s" "road MB/s" ratio "quartiles" log
for mode in $MODES; do
    # shellcheck disable=SC2046
    out=$("$FLOOD" --mb "$MB" --vs-cat "$RUNS" $(flags "$mode") 2>/dev/null) || true
    printf '%-12s %10s %10s %10s %8s to %-6s %s\n' "$mode" "$(echo "$out" | field cat_mbps)" \
        "$(echo "$out" | field mbps)" "$(echo "$out" | field ratio)" \
        "$(echo "$out" | field ratio_q1)" "$(echo "$out" | field ratio_q3)" \
        "$(echo "$out" | grep -q 'log_ok=1' && echo equal || echo DIFFERS)"
done
