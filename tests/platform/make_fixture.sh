#!/usr/bin/env bash
# Writes a small set of game files into DIR, made so that a screenshot tells
# the game's parts apart: a flat backdrop (scrolling leaves it unchanged), a
# blue ship, a title picture that is a magenta band over transparency, and
# one-second tones for every sound. The files are those of the game's asset
# table, from the list the build writes of it:
#   VX_ASSET_LIST=build/asset-files.txt make_fixture.sh DIR
set -euo pipefail
dir=$1
list=${VX_ASSET_LIST:?"make_fixture.sh: VX_ASSET_LIST must name the build's asset-files.txt"}
convert=/usr/bin/convert # another convert may come first on PATH
while read -r -u 3 kind path name; do
  mkdir -p "$(dirname "$dir/$path")"
  case $kind:$name in
    picture:background)
      "$convert" -size 1800x3072 xc:'#203040' -alpha set \
        \( -size 1200x768 xc:none -fill '#ff00ff' -draw 'rectangle 0,0 1199,59' \) \
        -geometry +600+0 -compose Copy -composite "$dir/$path" ;;
    "picture:sprite sheet")
      "$convert" -size 1600x3600 xc:none \
        -fill '#0000ff' -draw 'rectangle 0,0 49,99' \
        -fill '#ff0000' -draw 'rectangle 50,0 109,59' \
        -fill '#ffff00' -draw 'rectangle 110,30 159,99' \
        -fill '#ff8000' -draw 'rectangle 0,100 899,399' \
        -fill '#804000' -draw 'rectangle 0,400 1199,3599' "$dir/$path" ;;
    sound:*) sox -n -r 44100 -c 2 "$dir/$path" synth 1 sine 440 vol 0.5 ;;
    *) echo "make_fixture.sh: no fixture for the $kind '$name' ($path)" >&2; exit 1 ;;
  esac
done 3<"$list"
