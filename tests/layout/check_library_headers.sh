#!/usr/bin/env bash
# The game's own code reaches SDL, OpenGL, ImGui, Bullet, Recast/Detour, SQLite, JSON, logging and the
# command line only through src/platform:
# neither directly nor through a platform header that pulls one of them in.
set -u
src="$1/src"
libs='#include[[:space:]]*<(SDL|epoxy/|GL/|imgui|btBullet|Bullet|LinearMath/|BulletCollision/|BulletDynamics/|Detour|Recast|DetourCrowd|DetourTileCache|sqlite3|nlohmann/|spdlog/|fmt/|CLI/)'
status=0
# Platform headers that carry a library with them.
mapfile -t carriers < <(grep -rlE "$libs" "$src/platform" --include='*.h' | sed "s|^$src/||")
mapfile -t game < <(find "$src" -path "$src/platform" -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
for file in "${game[@]}"; do
    if grep -nE "$libs" "$file"; then
        echo "$file includes a library header directly" >&2
        status=1
    fi
    for carrier in "${carriers[@]}"; do
        if grep -nF "#include \"$carrier\"" "$file"; then
            echo "$file includes $carrier, which brings a library header with it" >&2
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "${#game[@]} game files checked; ${#carriers[@]} platform headers carry a library"
exit "$status"
