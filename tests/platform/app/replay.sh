#!/usr/bin/env bash
# Record and replay end to end: a headless autoplay minute and a windowed run replay to the same state
# hash; a run that started from saved progress too; a damaged file is refused; a build that no longer
# plays the same is stopped at the frame it parts at; a killed recording still replays up to its end.
set -u
shoreline="$1"
source_assets="$2"
fail=0
tmp="$(mktemp -d)"
recorder=""
trap '[ -n "$recorder" ] && kill -9 "$recorder" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
say() { echo "$*" >&2; fail=1; }
hash_of() { grep -E '^state hash [0-9a-f]{16} after [0-9]+ frames$' <<< "$1"; }

# record NAME ARGS...: a run with --record $tmp/NAME.rec; its output in $tmp/NAME.out
record() {
    local name="$1"
    shift
    "$@" --record "$tmp/$name.rec" > "$tmp/$name.out" 2>&1 < /dev/null || say "recording $name failed: $(cat "$tmp/$name.out")"
}
# replays NAME [ARGS]: (headless unless ARGS say otherwise) the same hash as the recording said, exit 0
replays() {
    local name="$1" out status
    shift
    [ $# -eq 0 ] && set -- --headless
    out="$("$shoreline" --replay "$tmp/$name.rec" "$@" 2>&1)"
    status=$?
    local want
    want="$(hash_of "$(cat "$tmp/$name.out")")"
    [ -n "$want" ] || say "$name: the recording printed no state hash: $(cat "$tmp/$name.out")"
    if [ "$status" -ne 0 ] || [ "$(hash_of "$out")" != "$want" ] || ! grep -q "the same as the recording" <<< "$out"; then
        say "$name: replay status $status, said: $out (expected: $want)"
    fi
}

record autoplay "$shoreline" --headless --autoplay --seconds 60 --seed 3 --data-dir "$tmp/a"
grep -q '"lessons":[1-9]' "$tmp/autoplay.out" || say "a minute of autoplay gave no lesson: $(cat "$tmp/autoplay.out")"
replays autoplay
# The same seed and input give the same run: a second recording of the same minute ends on the same hash.
record again "$shoreline" --headless --autoplay --seconds 60 --seed 3 --data-dir "$tmp/b"
[ "$(hash_of "$(cat "$tmp/again.out")")" = "$(hash_of "$(cat "$tmp/autoplay.out")")" ] ||
    say "two runs of seed 3 ended apart: $(hash_of "$(cat "$tmp/autoplay.out")") and $(hash_of "$(cat "$tmp/again.out")")"

# Five minutes in which the bot buys: a map block (the navigation surface rebuilt on worker threads) and
# upgrades through the shop's buttons (pointer taps) replay the same too.
record buying "$shoreline" --headless --autoplay --seconds 300 --seed 9 --data-dir "$tmp/buy"
grep -q '"blocks":{"[A-Za-z]' "$tmp/buying.out" || say "five minutes of autoplay bought no block: $(cat "$tmp/buying.out")"
replays buying

# A windowed run takes real, uneven frame times; headless, its replay takes the same ones.
# Its first frames take microseconds, so checkpoints come while the boot scene still shows; reading the state
# then must leave the game alone: the pouch (picked up at about 4 s) reaches the ledger.
SDL_VIDEODRIVER=offscreen record windowed timeout 120 "$shoreline" --autoplay --seconds 8 --data-dir "$tmp/w"
grep -q '"coins_earned":[1-9]' "$tmp/windowed.out" || say "a recorded windowed run earned no coin: $(cat "$tmp/windowed.out")"
replays windowed
# And in a window again, which shows it as it was played.
SDL_VIDEODRIVER=offscreen replays windowed --verbose

# A run that starts from progress (the minute above left coins and a lesson) replays in a dir of its own
# that holds that progress, and leaves the player's dir alone.
before="$(cd "$tmp/a" && sha256sum settings.sqlite)"
record progress "$shoreline" --headless --autoplay --seconds 10 --seed 3 --data-dir "$tmp/a"
after="$(cd "$tmp/a" && sha256sum settings.sqlite)"
replays progress
[ "$(cd "$tmp/a" && sha256sum settings.sqlite)" = "$after" ] || say "the replay changed the player's settings store"
[ "$before" != "$after" ] || say "ten seconds of autoplay stored nothing"

# One byte changed in the middle of a recording: refused before the game starts, in one line.
cp "$tmp/autoplay.rec" "$tmp/tampered.rec"
size=$(stat -c %s "$tmp/tampered.rec")
printf '\x7f' | dd of="$tmp/tampered.rec" bs=1 seek=$((size / 2)) conv=notrunc status=none
out="$("$shoreline" --replay "$tmp/tampered.rec" --headless 2>&1)"
status=$?
[ "$status" -eq 2 ] && grep -q "is damaged" <<< "$out" && [ "$(wc -l <<< "$out")" -eq 1 ] ||
    say "a tampered recording: status $status, said: $out"

# Other assets (a faster player): the replay says so, and stops at the first checkpoint that differs,
# naming the player, with a status that is not 0.
cp -r "$source_assets" "$tmp/assets"
sed -i 's/"m_BaseMoveSpeed": 6/"m_BaseMoveSpeed": 6.5/' "$tmp/assets/prefabs/player.json"
cmp -s "$source_assets/prefabs/player.json" "$tmp/assets/prefabs/player.json" && say "the player prefab did not change"
out="$(SHORELINE_ASSETS="$tmp/assets" "$shoreline" --replay "$tmp/autoplay.rec" --headless 2>&1)"
status=$?
if [ "$status" -ne 1 ] || ! grep -q "other assets" <<< "$out" ||
    ! grep -Eq "parted from the recording at frame [0-9]+: .*object Player" <<< "$out" || hash_of "$out" > /dev/null; then
    say "a replay with other assets: status $status, said: $out"
fi

# A recording killed mid-run keeps what it flushed; the replay says it is cut off and plays that far.
"$shoreline" --headless --autoplay --seconds 100000 --data-dir "$tmp/k" --record "$tmp/killed.rec" > /dev/null 2>&1 &
recorder=$!
# Killed once a few checkpoints are on disk, however busy the machine is.
for _ in $(seq 600); do
    [ "$(stat -c %s "$tmp/killed.rec" 2>/dev/null || echo 0)" -gt 20000 ] && break
    sleep 0.1
done
kill -9 "$recorder"
wait "$recorder" 2>/dev/null
recorder=""
out="$("$shoreline" --replay "$tmp/killed.rec" --headless 2>&1)"
status=$?
frames="$(sed -nE 's/.*cut off after frame ([0-9]+).*/\1/p' <<< "$out")"
if [ "$status" -ne 0 ] || [ -z "$frames" ] || [ "$frames" -lt 60 ] || ! hash_of "$out" | grep -q "after $frames frames"; then
    say "a killed recording: status $status, said: $out"
fi
exit "$fail"
