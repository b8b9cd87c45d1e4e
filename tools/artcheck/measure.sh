#!/usr/bin/env bash
# Draws a sample of the busy stage of both editions with stgame_trace --png
# and measures it with vx_artcheck: 3 frames in every 100, from 100 on.
#   tools/artcheck/measure.sh [BUILD_DIR] [ASSET_DIR]   (defaults: build, assets)
# Takes a few minutes on 4 cores; JOBS=n for another count.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
assets=$(cd "${2:-$root/assets}" && pwd)
trace=$build/bin/stgame_trace check=$build/bin/vx_artcheck
input=$root/tests/inputs/busy.txt
[ -x "$trace" ] && [ -x "$check" ] || { echo "build stgame_trace and vx_artcheck first (make build-test)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
window() { # edition first-frame
  mkdir -p "$tmp/$1"
  (cd "$assets" && "$trace" --edition "$1" --input "$input" --from "$2" --frames $(($2 + 2)) \
     --lines --png "$tmp/$1") >"$tmp/$1/$2.txt"
}
export -f window
export tmp assets trace input
for e in a b; do for k in $(seq 100 100 14200); do echo "$e $k"; done; done |
  xargs -P "${JOBS:-4}" -n 2 bash -c 'window "$0" "$1"'
for e in a b; do cat $(ls "$tmp/$e"/*.txt | sort -V) >"$tmp/$e.lines"; done
"$check" "$assets" a "$tmp/a.lines" "$tmp/a" b "$tmp/b.lines" "$tmp/b"
