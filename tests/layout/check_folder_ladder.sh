#!/usr/bin/env bash
# The engine's folders form a ladder: a file includes only its own folder and folders below it, so each module
# can be read, tested and replaced with what is under it alone. Bottom first.
set -u
src="$1/src/platform"
order=(base object time event store data tween physics nav input camera ui anim audio render tools analytics app)
# The couplings still to untangle, each named with its reason; nothing else may point upwards.
exceptions=(
    "object/Engine.h time"    # the engine owns the routine scheduler of its frame
    "object/Engine.cpp time"  # and advances the clock
    "object/Engine.cpp data"  # Instantiate copies fields through the registry
    "anim/Billboard.cpp render" # billboards face the render view and are listed by the render world
)
rank() {
    local i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
status=0
for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    own="$(rank "$folder")"
    if [ "$own" -lt 0 ]; then
        echo "src/platform/$folder is not on the ladder: add it to the order in $0" >&2
        status=1
        continue
    fi
    for file in "$dir"*.h "$dir"*.cpp; do
        [ -e "$file" ] || continue
        rel="$folder/$(basename "$file")"
        while read -r target; do
            [ "$(rank "$target")" -le "$own" ] && continue
            allowed=0
            for e in "${exceptions[@]}"; do [ "$e" = "$rel $target" ] && allowed=1; done
            [ "$allowed" -eq 1 ] && continue
            echo "src/platform/$rel includes platform/$target/, which is above platform/$folder/" >&2
            status=1
        done < <(grep -oE '^#include "platform/[a-z]+/' "$file" | sed -E 's|#include "platform/||; s|/$||' | sort -u)
    done
done
[ "$status" -eq 0 ] && echo "platform folders keep their order: ${order[*]}"
exit "$status"
