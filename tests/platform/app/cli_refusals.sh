#!/usr/bin/env bash
# Every refusal of the command line in one table: the arguments, the exit status, words the message must hold.
# A refusal happens before any game starts, so each row takes a moment.
set -u
shoreline="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail=0
# Recordings to refuse: a text file, a newer format, one cut inside its header, one with a byte changed.
"$shoreline" --headless --frames 2 --data-dir "$data/r" --record "$data/good.rec" > /dev/null 2>&1 ||
    { echo "a two-frame recording failed" >&2; fail=1; }
echo "seed 1" > "$data/text.rec"
printf 'SHRLREC\n\x09\x00\x00\x00' > "$data/v9.rec"
head -c 30 "$data/good.rec" > "$data/cut.rec"
cp "$data/good.rec" "$data/damaged.rec"
printf 'X' | dd of="$data/damaged.rec" bs=1 seek=40 conv=notrunc status=none
# args (one word per field, | separates the columns) | status | words
while IFS='|' read -r args status words; do
    [ -z "$args" ] && continue
    eval "set -- $args"
    output="$(env -u SHORELINE_ASSETS "$shoreline" "$@" 2>&1 < /dev/null)"
    got=$?
    if [ "$got" -ne "$status" ] || ! grep -qiF -- "$words" <<< "$output"; then
        echo "shoreline $args: status $got (expected $status), message: $output (expected it to say '$words')" >&2
        fail=1
    fi
done <<'TABLE'
--no-such-flag|2|--no-such-flag
--frames minus-one|2|--frames takes a whole number
--frames -5|2|--frames takes a whole number
--frames 1.5|2|not '1.5'
--seconds nan --headless|2|finite number
--seconds inf --headless|2|finite number
--seconds -infinity --headless|2|finite number
--seconds 12abc --headless|2|not '12abc'
--seed -1 --headless --frames 1|2|--seed takes a whole number from 0 to 2^64-1
--seed 18446744073709551616 --headless --frames 1|2|not '18446744073709551616'
--seed|2|--seed
--data-dir "" --headless --frames 1|2|--data-dir needs a dir
--headless|2|needs --frames N, --seconds S or --script FILE
--headless --autoplay|2|to know when to stop
save frobnicate|2|unknown save command 'frobnicate'
save|2|save needs a command: show or reset
--replay "$data/none.rec"|2|no recording
--replay "$data"|2|is a dir, not a recording
--replay "$data/text.rec"|2|is not a Shoreline recording
--replay "$data/v9.rec" --headless|2|recording of format 9; this build reads format 1
--replay "$data/cut.rec"|2|cut off inside its header
--replay "$data/damaged.rec" --headless|2|is damaged
--replay "$data/good.rec" --data-dir "$data"|2|is not empty
--replay "$data/good.rec" --autoplay|2|does not take --autoplay
--replay "$data/good.rec" --seed 2|2|does not take --seed
--replay "$data/good.rec" --headless --frames 5|2|does not take --frames
--replay|2|--replay
--record "" --headless --frames 1|2|--record needs a file name
--record x.rec --script y.txt|2|does not record a --script run
--record "$data/no/dir/x.rec" --headless --frames 1 --data-dir "$data/r2"|2|cannot write the recording
TABLE
# The largest seed and a fraction of a second are fine.
"$shoreline" --headless --frames 1 --seed 18446744073709551615 --data-dir "$data/a" > /dev/null 2>&1 ||
    { echo "--seed 2^64-1 refused" >&2; fail=1; }
"$shoreline" --headless --seconds 0.05 --data-dir "$data/b" > /dev/null 2>&1 ||
    { echo "--seconds 0.05 refused" >&2; fail=1; }
"$shoreline" --help > /dev/null || { echo "--help failed" >&2; fail=1; }
"$shoreline" --help | grep -q SHORELINE_ASSETS || { echo "--help does not name SHORELINE_ASSETS" >&2; fail=1; }
version="$("$shoreline" --version)" || { echo "--version failed" >&2; fail=1; }
grep -Eq '^shoreline [0-9]+\.[0-9]+\.[0-9]+$' <<< "$version" || { echo "--version said: $version" >&2; fail=1; }
# A quiet console: a short headless run prints no info lines unless asked, but the log file has them, dated.
quiet="$("$shoreline" --headless --frames 30 --data-dir "$data/c" 2>&1)"
[ -z "$quiet" ] || { echo "a headless run printed: $quiet" >&2; fail=1; }
grep -Eq '^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+\] \[info\] assets from ' "$data/c/shoreline.log" ||
    { echo "shoreline.log lacks dated info lines:" >&2; head -3 "$data/c/shoreline.log" >&2; fail=1; }
"$shoreline" --headless --frames 30 --verbose --data-dir "$data/d" 2>&1 | grep -q 'assets from' ||
    { echo "--verbose shows no info lines" >&2; fail=1; }
# A window that cannot open ends the run at once with status 1 and says how to play headless.
for driver in no-such-driver dummy offscreen; do
    output="$(SDL_VIDEODRIVER=$driver timeout 20 "$shoreline" --data-dir "$data/w" 2>&1)"
    got=$?
    if [ "$got" -ne 1 ] || ! grep -qF -- "--headless" <<< "$output"; then
        echo "SDL_VIDEODRIVER=$driver windowed: status $got, said: $output" >&2
        fail=1
    fi
done
exit "$fail"
