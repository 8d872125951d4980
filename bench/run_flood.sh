#!/usr/bin/env bash
# The flood figures with their baselines, measured in one run on this machine:
#   1. `cat` of the flood file into one end of a socat pty pair, read at the other end;
#   2. the same, read by `head` inside a tmux pane (the pane's terminal takes every byte);
#   3. flood_bench (the real main frame) over a pty and over loopback TCP.
# socat and tmux are installed when missing.
# Prints MB/s for each and the ratios to `cat` into tmux.
#
# usage: bench/run_flood.sh [BUILD_DIR]     (MB=100 SMALL_MB=20 to change the sizes)
set -euo pipefail

BUILD=${1:-build}
MB=${MB:-100}
SMALL_MB=${SMALL_MB:-20}
FLOOD="$BUILD/bench/flood_bench"
[ -x "$FLOOD" ] || { echo "build flood_bench first: cmake --build $BUILD --target flood_bench" >&2; exit 2; }
# The baselines need socat and tmux (Debian packages, also in build.sh's list).
missing=()
for tool in socat tmux; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]} > 0)); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

WORK=$(mktemp -d /dev/shm/run_flood.XXXXXX)
TMUX_SOCKET="flood_bench_$$"
SOCAT_PID=
cleanup() {
    [ -n "$SOCAT_PID" ] && kill "$SOCAT_PID" 2>/dev/null || true
    tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

now() { date +%s.%N; }
mbps() { awk -v mb="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.1f", mb / (b - a) }'; }

# A socat pty pair in raw mode; sets A and B to the two ends.
pty_pair() {
    socat pty,raw,echo=0,link="$WORK/a" pty,raw,echo=0,link="$WORK/b" 2>/dev/null &
    SOCAT_PID=$!
    for _ in $(seq 100); do [ -e "$WORK/a" ] && [ -e "$WORK/b" ] && break; sleep 0.05; done
    A="$WORK/a"; B="$WORK/b"
}
stop_pair() { kill "$SOCAT_PID" 2>/dev/null || true; wait "$SOCAT_PID" 2>/dev/null || true; SOCAT_PID=; rm -f "$WORK/a" "$WORK/b"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
"$FLOOD" --mb "$MB" --payload "$WORK/flood.txt"
BYTES=$(stat -c %s "$WORK/flood.txt")

# 1. cat through a socat pty pair.
pty_pair
head -c "$BYTES" "$B" >/dev/null &
READER=$!
t0=$(now); cat "$WORK/flood.txt" >"$A"; wait "$READER"; t1=$(now)
stop_pair
CAT_PTY=$(mbps "$MB" "$t0" "$t1")
echo "cat into a socat pty:        $CAT_PTY MB/s"

# 2. The same pty read inside a tmux pane.
pty_pair
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 160 -y 48 \
    "head -c $BYTES $B; tmux -L $TMUX_SOCKET wait-for -S flood_done"
sleep 0.3
t0=$(now); cat "$WORK/flood.txt" >"$A"; tmux -L "$TMUX_SOCKET" wait-for flood_done; t1=$(now)
tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
stop_pair
CAT_TMUX=$(mbps "$MB" "$t0" "$t1")
echo "cat of the pty into tmux:    $CAT_TMUX MB/s"

# 3. The program's receive road.
run() {
    local out
    out=$("$FLOOD" --dir "$WORK" "$@" 2>/dev/null) || true
    echo "$out" | grep -v '^RESULT'
    local rate
    rate=$(echo "$out" | sed -n 's/^RESULT .*mbps=\([0-9.]*\).*/\1/p')
    [ -n "$rate" ] && awk -v r="$rate" -v t="$CAT_TMUX" -v p="$CAT_PTY" \
        'BEGIN { printf "  ratio           %.2f x cat into tmux, %.2f x cat into a pty\n", r / t, r / p }'
}
run --mb "$MB" --limit-kb 1024
run --mb "$SMALL_MB"                          # text with log
run --mb "$SMALL_MB" --no-log                 # text
run --mb "$SMALL_MB" --limit-kb 1024 --hex    # hex (with log)
run --mb "$SMALL_MB" --limit-kb 1024 --timestamps
run --mb "$MB" --limit-kb 1024 --tcp
run --mb "$MB" --limit-kb 1024 --tcp-server
run --mb "$SMALL_MB" --limit-kb 1024 --line 100000
run --mb $((2 * MB)) --limit-kb 1024          # a long session

echo "--- the TCP server's wait for a peer"
"$FLOOD" --server-wait 5
