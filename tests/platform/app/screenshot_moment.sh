#!/usr/bin/env bash
# A screenshot is of the moment asked for, in fixed steps of game time whether windowed or not, so the same
# command shows the same moment on any machine: after --frames, after --seconds, or with neither the first
# frame of play, once the loading scene has given way to the beach.
set -u
shoreline="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
check() { # PATTERN FLAGS...: the summary's "seconds" must match PATTERN
    local pattern="$1"
    shift
    output="$("$shoreline" --autoplay --seed 1 "$@" --screenshot "$dir/shot.png" --data-dir "$dir/data" 2>&1)"
    status=$?
    printf '%s\n' "$output"
    if [ "$status" -ne 0 ]; then
        echo "screenshot run $*: exit status $status" >&2
        exit 1
    fi
    if ! printf '%s\n' "$output" | grep -qE "\"seconds\":$pattern,"; then
        echo "screenshot run $*: taken at the wrong moment (expected seconds $pattern)" >&2
        exit 1
    fi
    if [ ! -s "$dir/shot.png" ]; then
        echo "screenshot run $*: no picture" >&2
        exit 1
    fi
    rm -rf "$dir/shot.png" "$dir/data"
}
check '5\.00' --frames 300
check '5\.00' --headless --frames 300
check '2\.00' --headless --seconds 2
# The game scene comes a quarter second after the start; the shot is of the frame after it is up.
check '0\.(2[6-9]|3[0-9])' --headless
exit 0
