#!/usr/bin/env bash
# The real game under Xvfb with Mesa's software GL, on fixture files:
#   windowed.sh GAME_A GAME_B VX_WMCLOSE PROBE
# Every run of the game is under a hard timeout: SDL's message box ignores SIGTERM.
# PROBE is the tests' preload that logs the frames and the mixer's starts and
# moves the stage clock on (tests/platform/probe.cpp).
set -uo pipefail
game_a=$1 game_b=$2 wmclose=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
quiet() { "$@" >/dev/null; }
start_display

bash "$here/make_fixture.sh" "$work/full" || exit 1

# start DIR GAME [ENV...]: runs the game from DIR in the background.
start() {
  local dir=$1 game=$2; shift 2
  (cd "$dir" && exec env "$@" timeout -s KILL 60 "$game" >"$dir/out.txt" 2>"$dir/err.txt") &
  game_pid=$!
}
# The ship is the only blue: its box as "X Y W H".
ship_box() {
  "$convert" "$work/$1.png" -fuzz 25% -fill black +opaque '#0000ff' -format '%@' info: |
    sed -E 's/([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)/\3 \4 \1 \2/'
}
# A shot is a pair of bright green lines 10 pixels left and right of the ship's
# centre, rising from just above it: "L R", the bright pixels of each strip.
shot_pixels() {
  local x y w h top side out=""
  read -r x y w h < <(ship_box "$1")
  top=$((y > 250 ? y - 250 : 0))
  for side in -10 10; do
    out+="$("$convert" "$work/$1.png" -crop "5x$((y + 10 - top))+$((x + w / 2 + side - 2))+$top" +repage \
      -fx 'g > 0.9 && r < 0.25 && b < 0.25' -format '%[fx:round(mean*w*h)] ' info:)"
  done
  echo "$out"
}
# Both lines, each longer than a whip could cross a strip.
has_shot() { local l r; read -r l r < <(shot_pixels "$1"); [ "$l" -ge 15 ] && [ "$r" -ge 15 ]; }
is_magenta() {
  local rgb; rgb=$("$convert" "$work/$1.png" -format '%[fx:int(255*p{300,20}.r)] %[fx:int(255*p{300,20}.g)] %[fx:int(255*p{300,20}.b)]' info:)
  read -r r g b <<<"$rgb"
  [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -gt 200 ]
}
# same A B [AREA]: the two screenshots are equal, in AREA (WxH+X+Y) if given.
same() {
  local crop=(); [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
  [ "$("$convert" "$work/$1.png" "${crop[@]}" "$work/$2.png" "${crop[@]}" -metric AE -compare \
       -format '%[distortion]' info: 2>/dev/null)" = 0 ]
}
fired() { shot fired && has_shot fired && echo fired; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && echo focused; }
showing_title() { shot first && is_magenta first && echo title; }
title_gone() { shot later && not is_magenta later && echo gone; }

# --- A whole short game, first edition: window, keys, a device loss, music, close.
start "$work/full" "$game_a" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/full/audio.raw" \
  VX_TEST_DEVICE_LOSS=3
if wid=$(poll 15 game_window); then
  check "window title" [ "$(xdotool getwindowname "$wid")" = "$title" ]
  geometry=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  check "client area 600 x 720 (got $geometry)" [ "$geometry" = 600x720 ]
  # No window manager, no frame: the client area itself is centred.
  place=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x "," y}')
  check "with no frame the client area is centred on the 1280 x 1024 screen (at $place)" [ "$place" = 340,152 ]
  check "the title picture in the first frames" quiet poll 2 showing_title

  # On a busy machine focus and frames come late: wait for the focus, then
  # hold the key until the ship has gone, for at most a few seconds.
  xdotool windowfocus "$wid"
  quiet poll 5 has_focus
  shot before
  read -r x0 _ < <(ship_box before)
  xdotool keydown Left; sleep 0.4
  for _ in $(seq 15); do
    shot moved; read -r x1 _ < <(ship_box moved)
    [ "${x1:-999}" -lt "$((${x0:-0} - 10))" ] && break
    sleep 0.2
  done
  xdotool keyup Left
  check "the left arrow moves the ship (x $x0 -> $x1)" [ "${x1:-999}" -lt "$((${x0:-0} - 10))" ]
  check "no shot before space ($(shot_pixels moved))" not has_shot moved
  # Held past a frame: the game reads the key tables once a frame.
  xdotool keydown space
  check "space fires" quiet poll 2 fired
  xdotool keyup space

  check "the title picture goes after its frames" quiet poll 15 title_gone

  # Without the focus the game stands still; it goes on when the focus is back.
  xdotool windowfocus "$(xwininfo -root | awk '/Window id/{print $4}')"
  sleep 0.5; shot idle1; sleep 0.4; shot idle2
  check "no frames while inactive" same idle1 idle2
  # Uncovering the window still paints, one frame for the one repaint. The
  # cover sits at the window's top left; the moving whips show the new frame
  # on the right half, which was never covered.
  read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  xmessage -geometry "+$((wx + 10))+$((wy + 10))" cover & cover=$!
  poll 5 xdotool search --name '^xmessage$' >/dev/null
  kill "$cover"; wait "$cover" 2>/dev/null
  sleep 0.4; shot exposed1; sleep 0.4; shot exposed2
  check "an uncovered window paints one frame" not same idle2 exposed1 300x720+300+0
  check "and no more" same exposed1 exposed2
  xdotool windowfocus "$wid"
  sleep 0.3; shot active
  check "frames again once active" not same idle2 active
  "$wmclose" "$wid"
  finish
  check "closing the window exits 0 (got $status)" [ "$status" = 0 ]
  check "the rebuilt device drew everything" not grep -q 'cannot draw' "$work/full/err.txt"

  # Music starts in frame 11, more than ten 33 ms frames after the device opened.
  raw=(-t raw -r 44100 -e signed -b 16 -c 2 "$work/full/audio.raw")
  peak() { sox "${raw[@]}" -n trim "$@" stat 2>&1 | awk '/Maximum amplitude/{print $3}'; }
  early=$(peak 0 0.25); late=$(peak 0.25)
  check "silence before frame 11 (peak $early)" awk "BEGIN{exit !($early < 0.001)}"
  check "music after it (peak $late)" awk "BEGIN{exit !($late > 0.1)}"
else
  fail "no game window"; cat "$work/full/err.txt"
fi

# --- Every music cue reaches the real mixer, the ones after the first and
# the one after the stage wraps: the probe moves the stage clock to just
# before each (the whole stage would take 8 minutes), logs each channel the
# mixer is asked to start with how much sound the device had written then,
# and the tone of each song is measured in what the device wrote after it.
cues=$work/cues
cp -r "$work/full" "$cues"
while read -r -u 3 kind path name; do
  case $kind:$name in
    sound:bgm001) sox -n -r 44100 -c 2 "$cues/$path" synth 1 sine 300 vol 0.5 ;;
    sound:bgm002) sox -n -r 44100 -c 2 "$cues/$path" synth 1 sine 500 vol 0.5 ;;
    sound:bgm003) sox -n -r 44100 -c 2 "$cues/$path" synth 1 sine 800 vol 0.5 ;;
    sound:*) sox -n -r 44100 -c 2 "$cues/$path" synth 1 sine 440 vol 0 ;;
  esac
done 3<"$VX_ASSET_LIST"
start "$cues" "$game_a" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$cues/audio.raw" \
  LD_PRELOAD="$probe" VX_PROBE_LOG="$cues/probe.txt" \
  VX_PROBE_STAGE="40:2495 80:4995 120:7495 160:9995 200:12495 240:14295"
if wid=$(poll 15 game_window); then
  played_to() { awk -v f="$1" '$1 == "frame" && $2 >= f {print "yes"; exit}' "$cues/probe.txt"; }
  poll 30 played_to 290 >/dev/null
  "$wmclose" "$wid"
  finish
  # tone_after BYTES: the rough frequency of 0.4 s of sound from 0.15 s on.
  tone_after() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$cues/audio.raw" -n \
      trim "$(awk -v b="$1" 'BEGIN{printf "%.3f", b / 176400 + 0.15}')" 0.4 remix 1 stat 2>&1 |
      awk '/Rough *frequency/{print $3}'
  }
  # The song of each cue, its channel (the songs are loaded first, in this
  # order, to channels 0 to 2; the effects, the lock-on's tick every frame
  # among them, come after) and its tone.
  for cue in 10:bgm001:0:300 2500:bgm002:1:500 5000:bgm003:2:800 7500:bgm001:0:300 \
             10000:bgm002:1:500 12500:bgm003:2:800 wrap:bgm001:0:300; do
    IFS=: read -r at song channel hz <<<"$cue"
    if [ "$at" = wrap ]; then
      line=$(awk '$1 == "play" && $4 == 10 && $6 < 3 {n++; if (n == 2) {print; exit}}' "$cues/probe.txt")
    else
      line=$(awk -v t="$at" '$1 == "play" && $4 == t && $6 < 3 {print; exit}' "$cues/probe.txt")
    fi
    read -r _ frame _ _ _ got _ bytes <<<"$line"
    check "the cue at ${at/wrap/10 after the wrap} starts $song (frame ${frame:-none}, channel ${got:-none})" \
      [ "${got:-}" = "$channel" ]
    tone=$( [ -n "${bytes:-}" ] && tone_after "$bytes")
    check "and the mixer plays its $hz Hz (measured ${tone:-nothing})" \
      awk -v f="${tone:-0}" -v h="$hz" 'BEGIN{exit !(f > h * 0.85 && f < h * 1.15)}'
  done
else
  fail "cues: no game window"; cat "$cues/err.txt"
fi

# --- The second edition, with no audio device: it starts silent and closes the same way.
start "$work/full" "$game_b" SDL_AUDIODRIVER=no-such-driver
if wid=$(poll 15 game_window); then
  "$wmclose" "$wid"
  finish
  check "the second edition closes with 0 (got $status)" [ "$status" = 0 ]
  check "it said it plays silently" grep -q 'no audio device, playing silently' "$work/full/err.txt"
else
  fail "no window of the second edition"
fi

# --- On two processors the software rasteriser draws with two threads a core,
# or with as many as the player set.
rasterisers() {
  local pid; pid=$(xdotool getwindowpid "$wid") || return 1
  grep -l '^llvmpipe-' /proc/"$pid"/task/*/comm 2>/dev/null | wc -l
}
if [ "$(nproc)" -ge 2 ]; then
  for want in 4 3; do
    set_count=(); [ "$want" = 3 ] && set_count=(LP_NUM_THREADS=3)
    # After the variables, start's env runs the game under taskset.
    start "$work/full" "$game_b" SDL_AUDIODRIVER=dummy "${set_count[@]}" taskset -c 0,1
    if wid=$(poll 15 game_window); then
      got=$(rasterisers)
      "$wmclose" "$wid"
      finish
      check "two processors${set_count:+, ${set_count[*]}}: $want rasteriser threads (got $got)" \
        [ "$got" = "$want" ]
    else
      fail "two processors: no game window"; kill -KILL "$game_pid" 2>/dev/null; finish
    fi
  done
fi

# --- Started outside any data folder: the files beside the program are found.
mkdir -p "$work/empty"
if [ -d "$(dirname "$game_a")/images" ]; then
  start "$work/empty" "$game_a" SDL_AUDIODRIVER=dummy
  if wid=$(poll 40 game_window); then
    "$wmclose" "$wid"
    finish
    check "started elsewhere, the data beside the program is read (exit $status)" [ "$status" = 0 ]
  else
    fail "started elsewhere: no game window (message box: '$(message_box)')"
    cat "$work/empty/err.txt"
    kill -KILL "$game_pid" 2>/dev/null; finish
  fi
fi

# --- Missing files: the message box, no game window, OK, exit status 1.
missing_file() {
  local name=$1 remove=$2 expect=$3 dir="$work/$1" box
  cp -r "$work/full" "$dir" && rm -rf "${dir:?}/$remove"
  start "$dir" "$game_a" SDL_AUDIODRIVER=dummy
  if box=$(poll 15 message_box); then
    check "$name: no game window" [ -z "$(game_window)" ]
    xdotool windowfocus "$box"; sleep 0.2; xdotool key Return
    finish
    check "$name: OK ends the game with 1 (got $status)" [ "$status" = 1 ]
    check "$name: stderr names $expect" grep -q "^stgame: .*$expect" "$dir/err.txt"
  else
    fail "$name: no message box"; cat "$dir/err.txt"
  fi
}
missing_file no-images images/back01.png images/back01.png
missing_file no-shot sound/SHOT.mp3 sound/SHOT.mp3

[ "$failures" -eq 0 ] || { echo "$failures windowed check(s) failed"; exit 1; }
