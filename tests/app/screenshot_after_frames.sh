#!/usr/bin/env bash
# A screenshot is of the frame after --frames fixed steps of game time, windowed or not, so the same
# command shows the same moment on any machine.
set -u
shoreline="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
for mode in "" "--headless"; do
    output="$("$shoreline" $mode --autoplay --seed 1 --frames 300 --screenshot "$dir/shot.png" --data-dir "$dir/data" 2>&1)"
    status=$?
    printf '%s\n' "$output"
    if [ "$status" -ne 0 ]; then
        echo "screenshot run ${mode:-windowed}: exit status $status" >&2
        exit 1
    fi
    if ! printf '%s\n' "$output" | grep -qF '"seconds":5.00'; then
        echo "screenshot run ${mode:-windowed}: the summary does not say 5 s of game time passed" >&2
        exit 1
    fi
    if [ ! -s "$dir/shot.png" ]; then
        echo "screenshot run ${mode:-windowed}: no picture" >&2
        exit 1
    fi
    rm -rf "$dir/shot.png" "$dir/data"
done
exit 0
