#!/usr/bin/env bash
# Writes a small set of game files into DIR/images and DIR/sound, made so that
# a screenshot tells the game's parts apart: a flat backdrop (scrolling leaves
# it unchanged), a blue ship, a title picture that is a magenta band over
# transparency, and one-second tones for every sound.
set -euo pipefail
dir=$1
convert=/usr/bin/convert # another convert may come first on PATH
mkdir -p "$dir/images" "$dir/sound"
"$convert" -size 1800x3072 xc:'#203040' -alpha set \
  \( -size 1200x768 xc:none -fill '#ff00ff' -draw 'rectangle 0,0 1199,59' \) \
  -geometry +600+0 -compose Copy -composite "$dir/images/back01.png"
"$convert" -size 1600x3600 xc:none \
  -fill '#0000ff' -draw 'rectangle 0,0 49,99' \
  -fill '#ff0000' -draw 'rectangle 50,0 109,59' \
  -fill '#ffff00' -draw 'rectangle 110,30 159,99' \
  -fill '#ff8000' -draw 'rectangle 0,100 899,399' \
  -fill '#804000' -draw 'rectangle 0,400 1199,3599' "$dir/images/jiki1.png"
for f in bgm01 bgm02 bgm03 bom2 SHOT Loc2; do
  sox -n -r 44100 -c 2 "$dir/sound/$f.mp3" synth 1 sine 440 vol 0.5
done
