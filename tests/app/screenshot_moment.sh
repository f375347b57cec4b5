#!/usr/bin/env bash
# Without --frames a screenshot is of the moment asked for: after --seconds of game time, or with neither
# flag the first frame of play, once the loading scene has given way to the beach (not the first frame).
set -u
shoreline="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
check() { # FLAGS... -- the summary's "seconds" must match the pattern
    local pattern="$1"
    shift
    output="$("$shoreline" --headless --autoplay --seed 1 "$@" --screenshot "$dir/shot.png" --data-dir "$dir/data" 2>&1)"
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
check '2\.00' --seconds 2
# The game scene comes a quarter second after the start; the shot is of the frame after it is up.
check '0\.(2[6-9]|3[0-9])'
exit 0
