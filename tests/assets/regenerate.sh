#!/usr/bin/env bash
# The asset generator, run afresh, writes the shipped files byte for byte: a
# change to it that changes a picture or a sound shows here, until the new
# files are made with `make assets` and committed with it.
#   regenerate.sh VX_ASSETGEN ASSET_DIR FILE...  (files relative to ASSET_DIR)
set -uo pipefail
gen=$1 assets=$2
shift 2
[ $# -gt 0 ] || { echo "FAIL: no asset files named"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! "$gen" "$tmp" >"$tmp/log" 2>&1; then
  echo "FAIL: vx_assetgen failed:"; cat "$tmp/log"; exit 1
fi
failures=0
for f in "$@"; do
  if cmp -s "$assets/$f" "$tmp/$f"; then
    echo "ok: $f"
  else
    echo "FAIL: $f is not what the generator writes ($(stat -c %s "$assets/$f" 2>/dev/null || echo no) bytes shipped, $(stat -c %s "$tmp/$f" 2>/dev/null || echo no) written)"
    failures=$((failures + 1))
  fi
done
# Nothing beyond the table: a file the game never opens is not shipped either.
extra=$(cd "$tmp" && find . -type f ! -name log | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "$@" | sort))
[ -z "$extra" ] || { echo "FAIL: written but not in the asset table: $extra"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || { echo "$failures asset file(s) differ; run make assets and commit them"; exit 1; }
