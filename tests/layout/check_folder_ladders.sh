#!/usr/bin/env bash
# Folders form ladders: a file includes only its own folder and folders below it, so each module can be read,
# tested and replaced with what is under it alone. Two ladders, bottom first: the engine's (src/platform/) and
# the game's (src/, which may also include the whole engine). The engine never includes the game. Interfaces
# that lower and higher game folders share live in the lower one (core/IZone.h, player/IConeSlot.h).
set -u
src="$1/src"
engine=(base object time event store data tween physics nav input camera ui anim audio render tools analytics app)
game=(core analytics presentation menus upgrades player cones lessons cash onboarding map helpers autoplay)
# The engine couplings still to untangle, each named with its reason; nothing else may point upwards.
exceptions=(
    "object/Engine.h time"      # the engine owns the routine scheduler of its frame
    "object/Engine.cpp time"    # and advances the clock
    "object/Engine.cpp data"    # Instantiate copies fields through the registry
    "anim/Billboard.cpp render" # billboards face the render view and are listed by the render world
)
status=0

# check_ladder ROOT INCLUDE_PREFIX SKIP FOLDER... : every folder of ROOT (but SKIP) is on the ladder, and its
# includes of INCLUDE_PREFIX<folder>/ reach only rungs at or below its own.
check_ladder() {
    local root="$1" prefix="$2" skip="$3"
    shift 3
    local order=("$@") dir folder own file rel target target_rank allowed e i
    rank() {
        for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
        echo -1
    }
    for dir in "$root"/*/; do
        folder="$(basename "$dir")"
        [ "$folder" = "$skip" ] && continue
        own="$(rank "$folder")"
        if [ "$own" -lt 0 ]; then
            echo "src/${dir#"$src/"}: not on its ladder; add it to the order in $0" >&2
            status=1
            continue
        fi
        for file in "$dir"*.h "$dir"*.cpp; do
            [ -e "$file" ] || continue
            rel="$folder/$(basename "$file")"
            while read -r target; do
                [ "$target" = "$skip" ] && continue
                target_rank="$(rank "$target")"
                [ "$target_rank" -ge 0 ] && [ "$target_rank" -le "$own" ] && continue
                allowed=0
                for e in "${exceptions[@]}"; do [ "$e" = "$rel $target" ] && allowed=1; done
                [ "$allowed" -eq 1 ] && continue
                echo "src/${file#"$src/"} includes $prefix$target/, which is above $folder/ (or not on the ladder)" >&2
                status=1
            done < <(grep -oE "^#include \"$prefix[a-z_]+/" "$file" | sed -E "s|#include \"$prefix||; s|/\$||" | sort -u)
        done
    done
}

check_ladder "$src/platform" "platform/" "" "${engine[@]}"
check_ladder "$src" "" platform "${game[@]}"
while read -r line; do
    echo "$line: the engine includes game code" >&2
    status=1
done < <(grep -rnE '^#include "[a-z_]+/' "$src/platform" | grep -vE '^[^:]+:[0-9]+:#include "platform/')
if [ "$status" -eq 0 ]; then
    echo "engine folders keep their order: ${engine[*]}"
    echo "game folders keep their order: ${game[*]}"
fi
exit "$status"
