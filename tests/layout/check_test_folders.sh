#!/usr/bin/env bash
# Tests mirror src/: every folder of tests/ is the tests of the src/ folder of the same path, besides the few
# that hold what belongs to no one folder (the kit, shared fixtures, whole-game scenarios, these rules, fuzzing)
# or test the tools in scripts/.
# A folder's own data files may sit in a fixtures/ folder inside it.
set -u
root="$1"
special=" support fixtures scenarios layout fuzz scripts "
status=0
while read -r dir; do
    rel="${dir#"$root"/tests/}"
    top="${rel%%/*}"
    case "$special" in *" $top "*) continue ;; esac
    case "/$rel/" in */fixtures/*) continue ;; esac
    if [ ! -d "$root/src/$rel" ]; then
        echo "tests/$rel has no src/$rel: move its tests beside the code they test" >&2
        status=1
    fi
done < <(find "$root/tests" -mindepth 1 -type d | sort)
exit $status
