#!/usr/bin/env bash
# The game end to end on data dirs it must not play on: one already in use by another game, and ones that
# cannot hold progress. Each stops before play with status 1 and a line naming the dir.
set -u
shoreline="$1"
fail=0
tmp="$(mktemp -d)"
trap 'kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
expect() { # status pattern command...
    local want="$1" pattern="$2"
    shift 2
    local out status
    out="$("$@" 2>&1 < /dev/null)"
    status=$?
    if [ "$status" -ne "$want" ] || ! grep -qF -- "$pattern" <<< "$out"; then
        echo "$*: status $status (expected $want), output without \"$pattern\": $out" >&2
        fail=1
    fi
}

# A second game on a dir in use: refused, and the first game's store is left as it was.
"$shoreline" --headless --autoplay --seconds 100000 --data-dir "$tmp/data" > /dev/null 2>&1 &
first=$!
for _ in $(seq 100); do [ -f "$tmp/data/settings.sqlite" ] && break; sleep 0.1; done
expect 1 "Shoreline is already running with $tmp/data" "$shoreline" --headless --frames 10 --data-dir "$tmp/data"
expect 1 "Shoreline is already running with $tmp/data" "$shoreline" save reset --yes --data-dir "$tmp/data"
ls "$tmp/data" | grep -q corrupt && { echo "a store was set aside by the second game" >&2; fail=1; }
kill "$first"; wait "$first" 2>/dev/null
expect 0 "" "$shoreline" --headless --frames 10 --data-dir "$tmp/data"

# Dirs that cannot hold progress.
touch "$tmp/file"
expect 1 "cannot use the data dir $tmp/file: it is not a directory" "$shoreline" --headless --frames 10 --data-dir "$tmp/file"
expect 1 "cannot use the data dir /proc/self: cannot create files in it" "$shoreline" --headless --frames 10 --data-dir /proc/self
expect 1 "Data dir /proc/self is unusable" "$shoreline" save show --data-dir /proc/self
if [ "$(id -u)" -ne 0 ]; then # root writes into a read-only dir anyway
    mkdir "$tmp/ro" && chmod 555 "$tmp/ro"
    expect 1 "cannot use the data dir $tmp/ro: cannot create files in it" "$shoreline" --headless --frames 10 --data-dir "$tmp/ro"
    chmod 755 "$tmp/ro"
fi
# A planted link as the settings store: the game stops rather than play on settings it cannot keep.
mkdir "$tmp/linked" && ln -s "$tmp/elsewhere.sqlite" "$tmp/linked/settings.sqlite"
expect 1 "settings.sqlite: it is a symbolic link" "$shoreline" --headless --frames 10 --data-dir "$tmp/linked"
[ -e "$tmp/elsewhere.sqlite" ] && { echo "the store was made at the link's target" >&2; fail=1; }
exit "$fail"
