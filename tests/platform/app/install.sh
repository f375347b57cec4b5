#!/usr/bin/env bash
# Installs the game into a temporary prefix and plays the installed binary headless. The installed binary must
# find its assets beside itself (share/shoreline) and never fall back to the source tree it was built from;
# a copy of it with no assets beside it stops with a message naming SHORELINE_ASSETS.
set -u
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; exit 1; }
for f in bin/shoreline share/shoreline/scenes/build.json share/shoreline/data/upgrades.json \
         share/applications/shoreline.desktop share/icons/hicolor/256x256/apps/shoreline.png; do
    [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f" >&2; fail=1; }
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
[ "$(od -An -tx1 -j16 -N8 "$tmp/prefix/share/icons/hicolor/256x256/apps/shoreline.png" | tr -d ' \n')" = \
  0000010000000100 ] ||
    { echo "the icon is not a 256 px PNG" >&2; fail=1; }
output="$(env -u SHORELINE_ASSETS "$tmp/prefix/bin/shoreline" --headless --seconds 3 --verbose --data-dir "$tmp/data" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { echo "installed binary: status $status: $output" >&2; fail=1; }
grep -qF "assets from $tmp/prefix/share/shoreline" <<< "$output" ||
    { echo "installed binary did not use its own assets: $output" >&2; fail=1; }
mkdir -p "$tmp/elsewhere/bin"
cp "$tmp/prefix/bin/shoreline" "$tmp/elsewhere/bin/"
output="$(env -u SHORELINE_ASSETS "$tmp/elsewhere/bin/shoreline" --headless --frames 1 --data-dir "$tmp/data2" 2>&1)"
status=$?
{ [ "$status" -eq 1 ] && grep -qF SHORELINE_ASSETS <<< "$output"; } ||
    { echo "binary without assets: status $status: $output" >&2; fail=1; }
# The override works for such a copy.
SHORELINE_ASSETS="$tmp/prefix/share/shoreline" "$tmp/elsewhere/bin/shoreline" --headless --frames 30 \
    --data-dir "$tmp/data3" > /dev/null 2>&1 || { echo "SHORELINE_ASSETS was not honoured" >&2; fail=1; }
exit "$fail"
