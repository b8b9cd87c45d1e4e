#!/usr/bin/env bash
# The window under a real window manager (openbox), which frames it:
#   window_manager.sh GAME
# Fullscreen covers the screen exactly, and back in a window it sits exactly
# where it was, however often the player switches.
set -uo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
start_display
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
cleanup_hook() { kill "$wm_pid" 2>/dev/null; }
poll 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || { echo "FAIL: openbox did not start"; exit 1; }

data=$work/data
bash "$here/make_fixture.sh" "$data" || exit 1
(cd "$data" && exec env SDL_AUDIODRIVER=dummy timeout -s KILL 60 "$game" >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}'; }
framed() { xprop -id "$wid" _NET_FRAME_EXTENTS | grep -q '= [0-9]' && echo yes; }
# geometry_is WANT: the window settles there (the manager answers in its own time).
geometry_is() { [ "$(geometry)" = "$1" ] && echo yes; }

if wid=$(poll 15 game_window) && poll 5 framed >/dev/null; then
  sleep 0.5
  first=$(geometry)
  xdotool windowfocus "$wid"; sleep 0.3
  for round in 1 2 3; do
    xdotool key F11
    check "round $round: fullscreen covers the screen ($(poll 3 geometry_is 1280x1024+0+0 >/dev/null; geometry))" \
      [ "$(geometry)" = 1280x1024+0+0 ]
    xdotool key F11
    check "round $round: back where it was, $first ($(poll 3 geometry_is "$first" >/dev/null; geometry))" \
      [ "$(geometry)" = "$first" ]
  done
  xdotool key Escape; finish
  check "the game ends normally" [ "$status" = 0 ]
else
  fail "no framed window under openbox"; cat "$work/err.txt"
fi

[ "$failures" -eq 0 ] || { echo "$failures window manager check(s) failed"; exit 1; }
echo "window manager: ok"
