#!/usr/bin/env bash
# A flag the game does not know, or a bad value, is a usage error: status 2 and a message; --help is not.
set -u
shoreline="$1"
fail=0
for args in "--no-such-flag" "--frames minus-one" "--seed" "--frames -5"; do
    output="$("$shoreline" $args 2>&1)"
    status=$?
    if [ "$status" -ne 2 ] || [ -z "$output" ]; then
        echo "shoreline $args: status $status, expected 2 with a message; said: $output" >&2
        fail=1
    fi
done
"$shoreline" --help > /dev/null || { echo "--help failed" >&2; fail=1; }
exit "$fail"
