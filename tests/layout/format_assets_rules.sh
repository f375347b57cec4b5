#!/usr/bin/env bash
# scripts/format-assets on small files: the layout it writes, numbers kept to the digit, --check, and refusals.
set -euo pipefail
tool="$1/scripts/format-assets"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; exit 1; }

cat > layout.json <<'EOF'
{"zeta": 1, "alpha": {"b": [0.1, 1.0, 1e-7, -0, 0.15000000000000002, 12345678901234567890, 1E+3],
 "a": [[1, 2], [3, 4]], "empty": {}, "none": [], "flags": [true, false, null],
 "words": ["one", "two", "é \"quoted\" \u00e9"],
 "long": ["aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccc", "dddddddddddddddddddd", "eeeeeeeeeeeeeeeeeeee", "ffffffffff"],
 "points": [0.000001, 0.000002, 0.000003, 0.000004, 0.000005, 0.000006, 0.000007, 0.000008, 0.000009, 0.000010, 0.000011],
 "objs": [{"x": 1}, 2]}}
EOF
cat > want.json <<'EOF'
{
  "zeta": 1,
  "alpha": {
    "b": [0.1, 1.0, 1e-7, -0, 0.15000000000000002, 12345678901234567890, 1E+3],
    "a": [
      [1, 2],
      [3, 4]
    ],
    "empty": {},
    "none": [],
    "flags": [true, false, null],
    "words": ["one", "two", "é \"quoted\" é"],
    "long": [
      "aaaaaaaaaaaaaaaaaaaa",
      "bbbbbbbbbbbbbbbbbbbb",
      "cccccccccccccccccccc",
      "dddddddddddddddddddd",
      "eeeeeeeeeeeeeeeeeeee",
      "ffffffffff"
    ],
    "points": [0.000001, 0.000002, 0.000003, 0.000004, 0.000005, 0.000006, 0.000007, 0.000008, 0.000009, 0.000010, 0.000011],
    "objs": [
      {
        "x": 1
      },
      2
    ]
  }
}
EOF
cp layout.json before.json

# --check names the file, fails, and leaves it alone.
set +e
out=$("$tool" --check layout.json); rc=$?
set -e
[ "$rc" -eq 1 ] || fail "--check on a file to format exited $rc, not 1"
grep -q '^  layout.json$' <<<"$out" || fail "--check did not list layout.json: $out"
cmp -s layout.json before.json || fail "--check changed the file"

"$tool" layout.json >/dev/null
diff -u want.json layout.json || fail "layout differs from the canonical one"
"$tool" --check layout.json || fail "--check fails on a file it has just written"
cp layout.json again.json
"$tool" again.json >/dev/null
cmp -s layout.json again.json || fail "formatting twice changed the file"

# Not JSON, a key twice, NaN: exit 2 with the file's name, and the file is untouched.
printf '{"a": 1,\n "b": }\n' > broken.json
printf '{"a": 1, "a": 2}\n' > twice.json
printf '{"a": NaN}\n' > nan.json
for f in broken.json twice.json nan.json; do
    cp "$f" keep.json
    set +e
    err=$("$tool" "$f" 2>&1); rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "$f: exit $rc, not 2"
    grep -q "^format-assets: $f: " <<<"$err" || fail "$f: no message naming the file: $err"
    cmp -s "$f" keep.json || fail "$f was rewritten"
done
grep -q 'line 2' <<<"$("$tool" broken.json 2>&1 || true)" || fail "the parse error does not give its line"
grep -q '"a" appears twice' <<<"$("$tool" twice.json 2>&1 || true)" || fail "the duplicate key is not named"
echo "format-assets rules hold"
