#!/usr/bin/env bash
# scripts/balance-report on hand-written stats files: a run that meets every target passes, and each way
# of missing one (a late first coin or block, blocks bought too early or never, an unreachable station, a
# watcher break, a run that never finished) fails with the target named and its figure.
set -euo pipefail
report="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
check() { # check NAME CONDITION...
    local name="$1"; shift
    if ! "$@"; then echo "FAIL: $name"; fails=$((fails + 1)); fi
}
has() { grep -qE -- "$2" "$1"; }

blocks() { # blocks T0 STEP: eight block purchases from T0, STEP seconds apart
    local t="$1" step="$2" out="" id
    for id in UpgradeCounter QuickTurn BlueConvertor BlueCircleLesson BlueUTurnLesson YellowConvertor \
              YellowSlalomLesson YellowFigureEightLesson; do
        out+="${out:+,}{\"kind\":\"block\",\"id\":\"$id\",\"level\":1,\"t\":$t}"
        t=$(awk -v a="$t" -v b="$step" 'BEGIN { print a + b }')
    done
    echo "$out"
}

# seed FILE FIRSTCOIN PURCHASES BREAKS PATHS [noend]
seed() {
    local file="$1" coin="$2" purchases="$3" breaks="$4" paths="$5" end="${6:-end}"
    {
        echo '{"seed":1,"every":10.00}'
        echo '{"t":10.00,"coins":5,"earned":5,"spent":0,"lessons":0,"lanes":{"Lane1":0},"helpers":0,"helper_busy":null,"purchases":[],"breaks":0}'
        echo "{\"t\":600.00,\"coins\":50,\"earned\":900,\"spent\":850,\"lessons\":40,\"lanes\":{\"Lane1\":30,\"QuickTurnLane\":10},\"helpers\":1,\"helper_busy\":0.750,\"purchases\":[$purchases,{\"kind\":\"helper\",\"id\":\"HELPER\",\"level\":2,\"t\":500.0}],\"breaks\":$breaks}"
        if [ "$end" = end ]; then
            echo "{\"t\":7200.00,\"coins\":50,\"earned\":900,\"spent\":850,\"lessons\":40,\"lanes\":{\"Lane1\":30,\"QuickTurnLane\":10},\"helpers\":1,\"helper_busy\":0.800,\"purchases\":[],\"breaks\":$breaks,\"end\":true,\"first_coin\":$coin,\"first_lesson\":30.0,\"watch\":{\"ledger\":0,\"paths\":$paths},\"break_lines\":[$( [ "$breaks" -gt 0 ] && echo '"watch broke: ledger at 99.0 s: the ledger holds 5, more than the books'"'"' 4"' )]}"
        fi
    } >"$file"
}

run() { # run DIR: the report's status into $status, its output into DIR/out
    set +e
    "$report" "$1" --minutes 120 --no-plots >"$1/out" 2>&1
    status=$?
    set -e
}

# Every target met on two seeds.
mkdir "$work/good"
seed "$work/good/seed-1.jsonl" 4.0 "$(blocks 100 600)" 0 0
seed "$work/good/seed-2.jsonl" 12.5 "$(blocks 150 650)" 0 0
run "$work/good"
check "a good run passes" [ "$status" -eq 0 ]
check "first coin figure" has "$work/good/out" "first coin <= 45 s +met +min 4.0 s, median 8.2 s, max 12.5 s"
check "first block figure" has "$work/good/out" "first block <= 3 min +met +min 1:40, median 2:05, max 2:30"
# Eighth block at 100 + 7*600 = 4300 s and 150 + 7*650 = 4700 s.
check "all blocks figure" has "$work/good/out" "all eight blocks in 45-90 min +met +min 71:40, median 75:00, max 78:20"
check "watcher held" has "$work/good/out" "the watcher held +met +0 breaks"
check "report written" has "$work/good/report.md" "\| first block <= 3 min \| met \|"
check "helpers in the table" has "$work/good/report.md" "\| seed-1 \| 1:40 \|.*\| 8:20 \| 900 \| 40 \|"

# Each fault in its own directory, with one good seed beside it.
fault() { # fault NAME TARGET-PATTERN SEED-ARGS...
    local name="$1" pattern="$2"; shift 2
    local dir="$work/$name"
    mkdir "$dir"
    seed "$dir/seed-1.jsonl" 4.0 "$(blocks 100 600)" 0 0
    seed "$dir/seed-2.jsonl" "$@"
    run "$dir"
    check "$name fails the run" [ "$status" -eq 1 ]
    check "$name names its target" has "$dir/out" "$pattern"
}
fault late-coin "first coin <= 45 s +MISSED +min 4.0 s, median 27.0 s, max 50.0 s" 50.0 "$(blocks 100 600)" 0 0
fault late-block "first block <= 3 min +MISSED .*max 3:20" 4.0 "$(blocks 200 600)" 0 0
fault too-fast "all eight blocks in 45-90 min +MISSED +min 36:40" 4.0 "$(blocks 100 300)" 0 0
fault too-slow "all eight blocks in 45-90 min +MISSED .*max 95:00" 4.0 "$(blocks 100 800)" 0 0
fault never "all eight blocks in 45-90 min +MISSED .*not all bought: seed-2 \(1 of 8\)" 4.0 \
    '{"kind":"block","id":"UpgradeCounter","level":1,"t":100.0}' 0 0
fault no-path "no station idle for lack of a path +MISSED +2 unreachable" 4.0 "$(blocks 100 600)" 0 2
fault broke "the watcher held +MISSED +seed-2: 1; first: watch broke: ledger at 99.0 s" 4.0 "$(blocks 100 600)" 1 0
fault unfinished "every seed ran to the end +MISSED +seed-2: the run did not finish" 4.0 "$(blocks 100 600)" 0 0 noend

# A seed whose game exited badly fails even with clean books.
mkdir "$work/status"
seed "$work/status/seed-1.jsonl" 4.0 "$(blocks 100 600)" 0 0
echo 3 >"$work/status/seed-1.status"
run "$work/status"
check "a failed exit status fails the run" [ "$status" -eq 1 ]
check "the status is named" has "$work/status/out" "the watcher held +MISSED +0 breaks; exit status seed-1: 3"

# No stats files at all is no success.
mkdir "$work/empty"
run "$work/empty"
check "an empty dir fails" [ "$status" -eq 1 ]

if [ "$fails" -gt 0 ]; then
    echo "$fails checks failed"
    exit 1
fi
echo "balance report checks passed"
