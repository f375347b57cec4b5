#!/usr/bin/env bash
# Plays the tutorial scenario on a fresh data dir, then reads what it left in analytics.jsonl: one JSON
# object a line, and the tutorial's steps as completed progression events, each once, in step order.
# Usage: tutorial_analytics.sh SHORELINE SCRIPT
set -u
shoreline="$(realpath "$1")"
script="$(realpath "$2")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "tutorial_analytics: $*" >&2
    exit 1
}
output="$(cd "$dir" && "$shoreline" --headless --dev --data-dir "$dir/data" --script "$script" 2>&1)"
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || fail "the scenario failed (exit status $status)"

file="$dir/data/analytics.jsonl"
[ -s "$file" ] || fail "no analytics.jsonl in the data dir"
echo "--- analytics.jsonl"
cat "$file"
lines=0
while IFS= read -r line; do
    lines=$((lines + 1))
    case "$line" in
    \{*\}) ;;
    *) fail "line $lines is not one JSON object: $line" ;;
    esac
    # One object: a second opening brace would mean two on a line (the ids hold none).
    rest="${line#\{}"
    case "$rest" in *\{*) fail "line $lines holds more than one object: $line" ;; esac
done <"$file"

tutorial="$(grep -F '"id":"Tutorial_' "$file")"
while IFS= read -r line; do
    case "$line" in *'"kind":"progression"'*) ;; *) fail "not a progression event: $line" ;; esac
    case "$line" in *'"status":"Complete"'*) ;; *) fail "not a completed step: $line" ;; esac
done <<<"$tutorial"
ids="$(printf '%s\n' "$tutorial" | sed 's/.*"id":"\(Tutorial_[^"]*\)".*/\1/' | tr '\n' ' ')"
expected="Tutorial_PickCones Tutorial_PlaceCones Tutorial_PickCustomer Tutorial_DropCustomer Tutorial_CollectCash Tutorial_OpenNewArea "
[ "$ids" = "$expected" ] || fail "tutorial events: [$ids], expected [$expected]"
echo "tutorial_analytics: $lines lines, tutorial events in order"
exit 0
