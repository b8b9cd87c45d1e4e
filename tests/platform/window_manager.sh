#!/usr/bin/env bash
# The window under a real window manager (openbox), which frames, focuses
# and minimises it, with no key repeat:
#   window_manager.sh GAME PROBE
# Fullscreen covers the screen exactly, and back in a window it sits exactly
# where it was, however often the player switches. Driven by xdotool and
# watched by a preloaded probe (PROBE, built for the tests only) that logs
# each frame's key tables, ship and shots as the swap shows them: keys held
# or let go across a focus loss, and no frames while minimised.
set -uo pipefail
game=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
# -r: no auto-repeat, so only the key tables can keep a held key held.
start_display -r
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
start_wm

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
  # The whole window, frame and all, in the middle of the work area.
  read -r fl fr ft fb _ < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r ax ay aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  IFS='x+' read -r w h x y <<<"$first"
  outer="$((w + fl + fr))x$((h + ft + fb))+$((x - fl))+$((y - ft))"
  centred="$((w + fl + fr))x$((h + ft + fb))+$((ax + (aw - w - fl - fr) / 2))+$((ay + (ah - h - ft - fb) / 2))"
  check "the frame is centred in the work area ($outer, centred $centred)" [ "$outer" = "$centred" ]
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

# --- Focus and minimising, as the probe sees the frames.
log=$work/probe.txt

# start [ENV...]: the game from the fixture folder, its probe logging.
start() {
  (cd "$data" && exec env LD_PRELOAD="$probe" VX_PROBE_LOG="$log" "$@" \
     timeout -s KILL 60 "$game" >"$work/out.txt" 2>"$work/err.txt") &
  game_pid=$!
}
# The probe's frame lines: "F X Y LEFT UP RIGHT DOWN SPACE LATCH SHOTS".
frames() { awk '$1 == "frame" {print $2, $6, $8, $10, $11, $12, $13, $14, $16, $18}' "$log"; }
last_frame() { frames | tail -1 | cut -d' ' -f1; }
# frames_after F [G]: the frames after F, up to G if given.
frames_after() { frames | awk -v f="$1" -v g="${2:-2147483647}" '$1 > f && $1 <= g'; }
frame_where() { frames_after "$1" | awk "$2 {print \$1; exit}"; }
has_focus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && echo yes; }
activate() { xdotool windowactivate "$1" 2>/dev/null; poll 5 has_focus "$1" >/dev/null; }
# away: the focus to the other window, and the frame the game stopped at.
away() {
  activate "$other"; sleep 0.5
  stopped=$(last_frame)
}
# back SECONDS: the focus to the game for that long; held_to is the last
# frame played before anything is let go.
back() { activate "$wid"; sleep "$1"; held_to=$(last_frame); }
# wait_frame AWK_CONDITION: the first frame after $mark that meets it.
wait_frame() { poll 5 frame_where "$mark" "$1"; }

# held_left KEY: KEY, which plays left, held across a focus loss; "yes" when
# the left key stayed down and the ship moved in every frame after it.
held_left() {
  mark=$(last_frame)
  xdotool keydown "$1"
  wait_frame '$4 == 1' >/dev/null
  away; back 0.4
  xdotool keyup "$1"
  frames_after "$stopped" "$held_to" |
    awk 'BEGIN{n = 0; bad = 0} {if ($4 != 1 || !(NR == 1 || $2 < x || $2 == 24)) bad++; x = $2; n++}
         END{print (bad == 0 && n >= 3) ? "yes" : "no", n, bad}'
}

xmessage -geometry 200x100+20+20 'another window' & other_pid=$!
cleanup_hook() { kill "$other_pid" 2>/dev/null; }
other=$(poll 5 xdotool search --sync --name '^xmessage$' | head -1)

start
if wid=$(poll 15 game_window) && [ -n "$other" ]; then
  activate "$wid"
  poll 5 last_frame >/dev/null

  # --- An arrow held across the focus loss: the ship goes on moving on
  # return, every frame, with no key event to tell it so.
  moved=$(held_left Left)
  check "an arrow held across a focus loss stays down and the ship moves every frame after it ($moved)" \
    [ "${moved%% *}" = yes ]

  # --- The space bar held across it: still latched, no second volley.
  sleep 0.3; mark=$(last_frame)
  xdotool keydown space
  wait_frame '$9 == 1' >/dev/null
  away; back 0.4
  xdotool keyup space
  volleys=$(frames_after "$stopped" "$held_to" |
    awk 'BEGIN{n = 0; bad = 0} {if ($8 != 1 || $9 != 1 || (NR > 1 && $10 > s)) bad++; s = $10; n++}
         END{print (bad == 0 && n >= 3) ? "yes" : "no", n, bad}')
  first=$(frames_after "$stopped" | head -1)
  check "space held across a focus loss fires no second volley ($volleys; first frame back: $first)" \
    [ "${volleys%% *}" = yes ]

  # --- A key let go while away is up on return, and the ship stands.
  sleep 0.3; mark=$(last_frame)
  xdotool keydown Right
  wait_frame '$6 == 1' >/dev/null
  away
  xdotool keyup Right
  back 0.4
  stood=$(frames_after "$stopped" "$held_to" |
    awk 'BEGIN{n = 0; bad = 0} {if ($6 != 0 || (NR > 1 && $2 != x)) bad++; x = $2; n++}
         END{print (bad == 0 && n >= 3) ? "yes" : "no", n, bad}')
  check "a key let go while away is up on return ($stood)" [ "${stood%% *}" = yes ]

  # --- Minimised, the game runs no frames; restored, it goes on.
  xdotool windowminimize --sync "$wid"; sleep 0.3
  mark=$(last_frame); sleep 1
  check "a minimised window runs no frames ($(frames_after "$mark" | wc -l) ran)" \
    [ -z "$(frames_after "$mark")" ]
  activate "$wid"; sleep 0.5
  check "restored, it runs frames again" [ -n "$(frames_after "$mark")" ]

  xdotool key Escape
  finish
  [ "$failures" -eq 0 ] || { echo "the probe's log:"; cat "$log"; }

  # --- A key of the player's choosing (settings.ini's [keys]) likewise.
  mkdir -p "$XDG_CONFIG_HOME/vortanix"
  printf '[keys]\nleft = End\n' >"$XDG_CONFIG_HOME/vortanix/settings.ini"
  start
  if wid=$(poll 15 game_window); then
    activate "$wid"
    poll 5 last_frame >/dev/null
    moved=$(held_left End)
    check "so does a key the player chose for left ($moved)" [ "${moved%% *}" = yes ]
    xdotool key Escape
    finish
  else
    fail "no game window with the player's keys"; cat "$work/err.txt"
  fi
else
  fail "no game window (or no other window: '$other')"; cat "$work/err.txt"
fi

[ "$failures" -eq 0 ] || { echo "$failures window manager check(s) failed"; exit 1; }
echo "window manager: ok"
