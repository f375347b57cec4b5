#!/usr/bin/env bash
# The game's folders form a ladder too: a file includes only its own folder, folders below it and the engine,
# and the engine never includes the game. Bottom first. Interfaces that lower folders and higher ones share
# live in the lower one (core/IZone.h, player/IConeSlot.h, core/ISdkService.h).
set -u
src="$1/src"
order=(core analytics presentation menus upgrades player cones lessons cash onboarding map helpers autoplay)
rank() {
    local i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
status=0
for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    [ "$folder" = platform ] && continue
    own="$(rank "$folder")"
    if [ "$own" -lt 0 ]; then
        echo "src/$folder is not on the game ladder: add it to the order in $0" >&2
        status=1
        continue
    fi
    for file in "$dir"*.h "$dir"*.cpp; do
        [ -e "$file" ] || continue
        rel="$folder/$(basename "$file")"
        while read -r target; do
            [ "$target" = platform ] && continue
            target_rank="$(rank "$target")"
            [ "$target_rank" -ge 0 ] && [ "$target_rank" -le "$own" ] && continue
            echo "src/$rel includes $target/, which is above $folder/ (or not a game folder)" >&2
            status=1
        done < <(grep -oE '^#include "[a-z_]+/' "$file" | sed -E 's|#include "||; s|/$||' | sort -u)
    done
done
# The engine is the bottom of everything: no platform file reaches into a game folder.
while read -r line; do
    echo "$line: the engine includes game code" >&2
    status=1
done < <(grep -rnE '^#include "[a-z_]+/' "$src/platform" | grep -vE '^[^:]+:[0-9]+:#include "platform/')
[ "$status" -eq 0 ] && echo "game folders keep their order: ${order[*]}"
exit "$status"
