#!/bin/sh
# Runs a test program against an X server of its own (Xvfb on a free display, found by Xvfb
# itself) with Qt's xcb platform. Exit status 77 (skipped) only when no X server can be started.
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (package xvfb): skipped" >&2
    exit 77
fi
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
# Xvfb writes the display number once it accepts clients; give up when it ends first.
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "Xvfb did not start: skipped" >&2
        cat "$dir/xvfb.log" >&2
        exit 77
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb "$@"
