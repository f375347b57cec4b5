#!/usr/bin/env bash
# A broken upgrade catalogue is a broken shipped file: the game stops with status 2 and one message that
# names the file and the field, instead of selling every upgrade for nothing.
set -u
shoreline="$1"
source_assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
check() { # what, json, expected text
    rm -rf "$work/assets" "$work/data"
    cp -r "$source_assets" "$work/assets"
    printf '%s' "$2" > "$work/assets/data/upgrades.json"
    SHORELINE_ASSETS="$work/assets" "$shoreline" --headless --seconds 2 --data-dir "$work/data" \
        > "$work/out" 2> "$work/err"
    status=$?
    # Console lines of the start-up (info) are not messages about the failure.
    lines=$(grep -v '^\[[0-9:.]*\] \[info\]' "$work/err" | grep -c .)
    if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || ! grep -qF "$3" "$work/err"; then
        echo "$1: status $status (expected 2), stderr ($lines lines, expected one naming '$3'):" >&2
        cat "$work/err" >&2
        fail=1
    fi
}
check "a wrong type" '{"UpgradeConfigs": [{"Upgradable": "PLAYER_SPEED", "StartingCost": "cheap"}]}' \
    "upgrades.json: UpgradeConfigs: [0]: StartingCost: expected an integer"
check "a negative cost" "$(sed 's/"StartingCost": 100/"StartingCost": -100/' "$source_assets/data/upgrades.json")" \
    "upgrades.json: UpgradeConfigs[1].StartingCost: must not be negative"
check "a missing row" '{"UpgradeConfigs": [{"Upgradable": "PLAYER_SPEED", "StartingCost": 80},
    {"Upgradable": "STACK_CAPACITY", "StartingCost": 100}, {"Upgradable": "HELPER", "StartingCost": 300},
    {"Upgradable": "HELPER_TWO", "StartingCost": 800}]}' \
    "upgrades.json: UpgradeConfigs: no row for HELPER_THREE"
check "not JSON" '{"UpgradeConfigs": [' "upgrades.json: not valid JSON"
# The shipped one plays.
rm -rf "$work/data"
"$shoreline" --headless --seconds 2 --data-dir "$work/data" > /dev/null 2> "$work/err" \
    || { echo "the shipped catalogue does not play:" >&2; cat "$work/err" >&2; fail=1; }
exit "$fail"
