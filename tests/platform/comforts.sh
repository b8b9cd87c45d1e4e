#!/usr/bin/env bash
# The player's comforts in the real game under Xvfb, on fixture files:
#   comforts.sh GAME TRACE
# Pause, volume and mute are measured in what the disk audio driver wrote;
# the screenshot is compared with the same frame drawn by the trace tool.
set -uo pipefail
game=$1 trace=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
start_display
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
settings=$XDG_CONFIG_HOME/vortanix/settings.ini

data=$work/data
bash "$here/make_fixture.sh" "$data" || exit 1
# Music long enough to measure while the keys change it, and silent effects.
while read -r -u 3 kind path name; do
  case $kind:$name in
    sound:bgm*) sox -n -r 44100 -c 2 "$data/$path" synth 30 sine 440 vol 0.5 ;;
    sound:*) sox -n -r 44100 -c 2 "$data/$path" synth 1 sine 440 vol 0 ;;
  esac
done 3<"$VX_ASSET_LIST"

audio=$work/audio.raw
start() {
  (cd "$data" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
     timeout -s KILL 60 "$game" "$@" >"$work/out.txt" 2>"$work/err.txt") &
  game_pid=$!
}
viewable() { xwininfo -id "$wid" | grep -q IsViewable && echo yes; }
# The focus can go only to a window that is mapped already.
focus() { poll 5 viewable >/dev/null; xdotool windowfocus "$wid"; }
geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}'; }
root_shot() { "$import" -window root "$work/$1.png"; }
not_same() { ! same "$@"; }
# Equal but for rounding: a window's framebuffer and the trace tool's
# offscreen one round a few edge pixels of a blend differently (about 100 of
# 432000, a few levels apart), while the next frame differs in most pixels.
near() { [ "$("$compare" -fuzz 4% -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
same() { [ "$("$compare" -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
# same_in A B AREA: the two are equal in AREA (WxH+X+Y).
same_in() {
  "$convert" "$work/$1.png" -crop "$3" +repage "$work/$1_in.png" &&
    "$convert" "$work/$2.png" -crop "$3" +repage "$work/$2_in.png" && same "$1_in" "$2_in"
}
mean_of() { "$convert" "$work/$1.png" -crop "$2" +repage -format '%[fx:mean]' info:; }
# Seconds of sound written so far: 44.1 kHz, 16-bit stereo.
now_in_audio() { awk -v b="$(stat -c %s "$audio")" 'BEGIN{printf "%.3f", b / 176400}'; }
# rms T D: the level over D seconds from T + 0.3, past the key's way through
# the event queue and the mixer's buffers.
rms() { sox -t raw -r 44100 -e signed -b 16 -c 2 "$audio" -n trim "$(awk -v t="$1" 'BEGIN{print t + 0.3}')" "$2" stat 2>&1 | awk '/RMS *amplitude/{print $3}'; }
ratio_between() { awk -v a="$1" -v b="$2" -v lo="$3" -v hi="$4" 'BEGIN{r = b > 0 ? a / b : 99; exit !(r >= lo && r <= hi)}'; }

# --- One run: pause, volume, mute, screenshot, fullscreen, quit.
start
if wid=$(poll 15 game_window); then
  check "the window opens at scale 1 on a 1280 x 1024 screen ($(geometry))" [ "$(geometry | cut -d+ -f1)" = 600x720 ]
  focus; sleep 1.2
  # A first start shows the keys over the game: paused, F1 takes them away
  # from the same frame.
  xdotool key p; sleep 0.3; shot help_paused
  xdotool key F1; sleep 0.3; shot help_closed
  check "a first start shows the keys over the game, and F1 takes them away" not same help_paused help_closed
  check "leaving the frame below them as it was" same_in help_paused help_closed 600x260+0+460
  xdotool key p; sleep 1
  t_full=$(now_in_audio); sleep 1
  for _ in 1 2 3 4 5; do xdotool key minus; done
  t_half=$(now_in_audio); sleep 1
  xdotool key m
  t_mute=$(now_in_audio); sleep 1
  xdotool key m; sleep 0.3
  full=$(rms "$t_full" 0.5) half=$(rms "$t_half" 0.5) muted=$(rms "$t_mute" 0.5)
  check "five steps down halve the level (RMS $full -> $half)" ratio_between "$half" "$full" 0.4 0.6
  check "M mutes (RMS $muted)" awk "BEGIN{exit !($muted < 0.0005)}"

  xdotool key p; sleep 0.3
  t_pause=$(now_in_audio)
  shot paused1; sleep 0.8; shot paused2
  paused=$(rms "$t_pause" 0.4)
  check "a paused game draws no new frames" same paused1 paused2
  check "and its music is paused (RMS $paused)" awk "BEGIN{exit !($paused < 0.0005)}"

  # Fullscreen while paused, so the frame stays the same one.
  xdotool key F11; sleep 1
  check "F11 covers the screen ($(geometry))" [ "$(geometry)" = 1280x1024+0+0 ]
  root_shot full
  check "black bars left and right" [ "$(mean_of full 213x1024+0+0)" = 0 ] && [ "$(mean_of full 213x1024+1067+0)" = 0 ]
  "$convert" "$work/full.png" -crop 853x1024+213+0 +repage -resize 600x720! "$work/full_small.png"
  psnr=$("$compare" -metric PSNR "$work/full_small.png" "$work/paused1.png" null: 2>&1 | cut -d' ' -f1)
  check "the play area is the same frame, larger (PSNR $psnr dB)" awk "BEGIN{exit !($psnr > 20)}"
  xdotool key alt+Return; sleep 1
  check "Alt+Enter brings the window back ($(geometry))" [ "$(geometry | cut -d+ -f1)" = 600x720 ]
  sleep 2 # the notice has gone
  shot windowed_again
  check "with the same picture as before" same paused1 windowed_again
  # Without a window manager anyone may resize the window: the picture keeps
  # its shape, between bars.
  xdotool windowsize "$wid" 800 600; sleep 1
  shot resized
  check "a window resized to 800 x 600 has bars left and right" \
    [ "$(mean_of resized 150x600+0+0)" = 0 ] && [ "$(mean_of resized 150x600+650+0)" = 0 ]
  "$convert" "$work/resized.png" -crop 500x600+150+0 +repage -resize 600x720! "$work/resized_play.png"
  psnr=$("$compare" -metric PSNR "$work/resized_play.png" "$work/paused1.png" null: 2>&1 | cut -d' ' -f1)
  check "and the same frame between them (PSNR $psnr dB)" awk "BEGIN{exit !($psnr > 20)}"
  xdotool windowsize "$wid" 600 720; sleep 1

  xdotool key p; sleep 0.5; shot resumed
  check "P again resumes the frames" not_same paused1 resumed

  # The screenshot is the frame; no key of this run reached the game, so the
  # trace without input draws the same frame.
  xdotool key p; sleep 0.2; xdotool key F12; sleep 0.5
  line=$(grep 'screenshot of frame' "$work/err.txt")
  frame=$(sed -E 's/.*frame ([0-9]+) saved to .*/\1/' <<<"$line") file=${line##* saved to }
  check "F12 says where the screenshot went ($line)" [ -f "$file" ]
  check "in the pictures folder" [ "$(dirname "$file")" = "$HOME/Pictures/VORTANIX" ]
  (cd "$data" && "$trace" --frames "$frame" --from "$frame" --png "$work/ref" >/dev/null)
  (cd "$data" && "$trace" --frames "$((frame + 1))" --from "$((frame + 1))" --png "$work/ref" >/dev/null)
  cp "$file" "$work/screenshot.png"
  cp "$work/ref/frame_$(printf %06d "$frame").png" "$work/reference.png"
  cp "$work/ref/frame_$(printf %06d "$((frame + 1))").png" "$work/next.png"
  check "the screenshot is frame $frame as the renderer draws it" near screenshot reference
  check "and not the next one" not near screenshot next

  xdotool key Escape
  finish
  check "Esc quits with 0 (got $status)" [ "$status" = 0 ]
  check "the settings remember the volume" grep -qx 'volume = 50' "$settings"
  check "and that the window is not fullscreen" grep -qx 'fullscreen = 0' "$settings"
else
  fail "no game window"; cat "$work/err.txt"
fi

# --- A gamepad (SDL's virtual one, set just before the given frames) drives
# the same key tables as these key events drive the trace tool.
printf '%s\n' '20 down 37' '35 up 37' '40 down 32' '44 up 32' '50 down 37' '60 up 37' \
  '62 down 32' '64 up 32' '70 down 40' '80 up 40' >"$work/pad_keys.txt"
export VX_TEST_GAMEPAD='20 left 1;35 left 0;40 a 1;44 a 0;50 stickx -30000;60 stickx -2000;62 a 1;64 a 0;70 sticky 32767;80 sticky 0'
start
unset VX_TEST_GAMEPAD
if wid=$(poll 15 game_window); then
  focus
  sleep 4.5; xdotool key p; sleep 0.2; xdotool key F12; sleep 0.5
  line=$(grep 'screenshot of frame' "$work/err.txt")
  frame=$(sed -E 's/.*frame ([0-9]+) saved to .*/\1/' <<<"$line") file=${line##* saved to }
  xdotool key Escape; finish
  if [ "${frame:-0}" -gt 80 ] && [ -f "$file" ]; then
    cp "$file" "$work/pad_shot.png"
    (cd "$data" && "$trace" --input "$work/pad_keys.txt" --frames "$frame" --from "$frame" --png "$work/pad_ref" >/dev/null)
    cp "$work/pad_ref/frame_$(printf %06d "$frame").png" "$work/pad_reference.png"
    (cd "$data" && "$trace" --frames "$frame" --from "$frame" --png "$work/idle_ref" >/dev/null)
    cp "$work/idle_ref/frame_$(printf %06d "$frame").png" "$work/idle_reference.png"
    check "frame $frame played with the pad is the frame of the same keys" near pad_shot pad_reference
    check "and not the frame without them" not near pad_shot idle_reference
  else
    fail "no screenshot after the pad's frames (${line:-none})"; cat "$work/err.txt"
  fi
else
  fail "no window for the gamepad"; cat "$work/err.txt"
fi

# --- A damaged file: one line, the defaults for it, and --scale is remembered.
printf 'volume = loud\nscale = 1\n' >"$settings"
start --scale 0.5
if wid=$(poll 15 game_window); then
  check "--scale 0.5 opens a 300 x 360 window ($(geometry))" [ "$(geometry | cut -d+ -f1)" = 300x360 ]
  focus; sleep 0.3; xdotool key Escape; finish
  check "one line about the damaged file" [ "$(grep -c 'settings.ini' "$work/err.txt")" = 1 ]
  check "naming the line" grep -q 'line 1: volume is not' "$work/err.txt"
  check "the scale is remembered" grep -qx 'scale = 0.5' "$settings"
else
  fail "no window with --scale"; cat "$work/err.txt"
fi
start
if wid=$(poll 15 game_window); then
  check "the next start has the remembered scale ($(geometry))" [ "$(geometry | cut -d+ -f1)" = 300x360 ]
  focus; sleep 0.3; xdotool key Escape; finish
fi
start --scale auto
if wid=$(poll 15 game_window); then
  check "--scale auto fits the display again ($(geometry))" [ "$(geometry | cut -d+ -f1)" = 600x720 ]
  focus; sleep 0.3; xdotool key Escape; finish
  check "and is remembered" grep -qx 'scale = auto' "$settings"
fi
start --fullscreen
if wid=$(poll 15 game_window); then
  sleep 0.5
  check "--fullscreen starts covering the screen ($(geometry))" [ "$(geometry)" = 1280x1024+0+0 ]
  focus; sleep 0.3; xdotool key Escape; finish
  check "and is not remembered" grep -qx 'fullscreen = 0' "$settings"
fi

# --- F12 where the disk takes 2 kB more at most (a file-size limit, its
# signal ignored: each write past it fails as on a full disk), with
# user-dirs.dirs a FIFO: the window goes on, the one line says why, and no
# file, whole or cut, is left.
mkdir -p "$XDG_CONFIG_HOME"; mkfifo "$XDG_CONFIG_HOME/user-dirs.dirs"
rm -rf "$HOME/Pictures"
(cd "$data" && trap '' XFSZ && ulimit -f 2 && exec env SDL_AUDIODRIVER=dummy \
   MESA_SHADER_CACHE_DISABLE=true timeout -s KILL 60 "$game" >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
if wid=$(poll 15 game_window); then
  focus; sleep 0.5; shot before_f12; xdotool key F12; sleep 1; shot after_f12
  check "the frames go on after F12" not_same before_f12 after_f12
  check "F12 on a full disk says why in one line ($(grep screenshot "$work/err.txt"))" \
    grep -q '^stgame: no screenshot: cannot write .*/VORTANIX/vortanix-.*\.png: File too large$' "$work/err.txt"
  check "and claims nothing saved" not grep -q 'saved to' "$work/err.txt"
  check "and leaves no file" [ -z "$(ls -A "$HOME/Pictures/VORTANIX")" ]
  xdotool key Escape; finish
  check "the game then quits with 0 (got $status)" [ "$status" = 0 ]
else
  fail "no window with a full disk"; cat "$work/err.txt"
fi
rm -f "$XDG_CONFIG_HOME/user-dirs.dirs"

# --- The game's own files: their backdrop is a picture rather than a flat
# colour, so the screenshot also shows it drawn the right way up and in
# place, as the trace tool's offscreen renderer draws it.
assets=$(cd "$here/../../assets" && pwd)
(cd "$assets" && exec env SDL_AUDIODRIVER=dummy timeout -s KILL 60 "$game" --scale 1 \
   >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
if wid=$(poll 15 game_window); then
  focus; sleep 2; xdotool key p; sleep 0.2; xdotool key F12; sleep 0.5
  line=$(grep 'screenshot of frame' "$work/err.txt")
  frame=$(sed -E 's/.*frame ([0-9]+) saved to .*/\1/' <<<"$line") file=${line##* saved to }
  xdotool key Escape; finish
  if [ -f "$file" ]; then
    cp "$file" "$work/own_shot.png"
    (cd "$assets" && "$trace" --frames "$frame" --from "$frame" --png "$work/own_ref" >/dev/null)
    cp "$work/own_ref/frame_$(printf %06d "$frame").png" "$work/own_reference.png"
    check "with the game's own files, the screenshot is frame $frame as the renderer draws it" \
      near own_shot own_reference
  else
    fail "no screenshot with the game's own files (${line:-none})"; cat "$work/err.txt"
  fi
else
  fail "no window with the game's own files"; cat "$work/err.txt"
fi

[ "$failures" -eq 0 ] || { echo "$failures comfort check(s) failed"; exit 1; }
