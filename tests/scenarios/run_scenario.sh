#!/usr/bin/env bash
# Runs one scenario script on a fresh data dir.
# Usage: run_scenario.sh SHORELINE SCRIPT [EXPECTED_STATUS [EXPECTED_TEXT]]
set -u
shoreline="$(realpath "$1")"
script="$(realpath "$2")"
expected_status="${3:-0}"
expected_text="${4:-}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# Inside the scratch dir, so screenshots the script takes land there.
output="$(cd "$dir" && "$shoreline" --headless --dev --data-dir "$dir/data" --script "$script" 2>&1)"
status=$?
printf '%s\n' "$output"
if [ "$status" -ne "$expected_status" ]; then
    echo "run_scenario: exit status $status, expected $expected_status" >&2
    exit 1
fi
if [ -n "$expected_text" ] && ! printf '%s\n' "$output" | grep -qF -- "$expected_text"; then
    echo "run_scenario: output lacks: $expected_text" >&2
    exit 1
fi
exit 0
