#!/usr/bin/env bash
# Redraws the README's screenshots from the busy run with the shipped
# pictures: the first edition's frame 6166 (a large craft locked on, rings,
# volleys, an explosion) and the second edition's frame 3087 (the homing
# whips after the fighters, three locked on).
#   tools/artcheck/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
trace=$(cd "${1:-$root/build}" && pwd)/bin/stgame_trace
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for shot in a:6166 b:3087; do
  e=${shot%%:*} f=${shot#*:}
  (cd "$root/assets" && "$trace" --edition "$e" --input "$root/tests/inputs/busy.txt" \
     --frames "$f" --from "$f" --png "$tmp" >/dev/null)
  cp "$tmp/$(printf 'frame_%06d.png' "$f")" "$root/docs/screenshot_$e.png"
done
