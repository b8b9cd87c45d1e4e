#!/usr/bin/env bash
# A real play, recorded, gives back frame for frame what the window drew:
# under Xvfb the game is played with xdotool while it records its keys and
# logs the digest of every painted frame; stgame_trace --input then replays
# the recording headless, and the game replays it in the window, and both
# must match every logged frame.
#   replay.sh GAME TRACE VX_WMCLOSE SECONDS EDITION
set -uo pipefail
game=$1 trace=$2 wmclose=$3 seconds=$4 edition=$5
. "$(dirname "$0")/x11.sh"
# The first fault ends the run: every later step builds on the one before.
fail() { echo "FAIL: $*"; exit 1; }
start_display
export SDL_AUDIODRIVER=dummy
cd "$work"

# --- Play, recording.
timeout -s KILL $((seconds + 60)) "$game" --record play.txt --frame-digests window.txt \
  2>play.err & game_pid=$!
wid=$(wait_window 15) || fail "no game window: $(cat play.err)"
xdotool windowfocus "$wid"; sleep 0.3
keys=(Left Right Up Down space KP_Left KP_Right)
RANDOM=12
end=$((SECONDS + seconds)) away_done=0
while [ $SECONDS -lt $end ]; do
  key=${keys[RANDOM % ${#keys[@]}]}
  xdotool keydown "$key"; sleep "0.$((RANDOM % 6))$((RANDOM % 10))"
  # Once, half way: the focus goes elsewhere with the key held, and comes back.
  if [ $away_done = 0 ] && [ $SECONDS -ge $((end - seconds / 2)) ]; then
    xdotool windowfocus "$(xwininfo -root | awk '/Window id/{print $4}')"; sleep 0.5
    xdotool windowfocus "$wid"; sleep 0.3
    away_done=1
  fi
  xdotool keyup "$key"; sleep "0.0$((RANDOM % 10))"
done
"$wmclose" "$wid"
wait "$game_pid"; status=$?; game_pid=""
[ "$status" = 0 ] || fail "the recording run exited with $status: $(cat play.err)"

frames=$(sed -n 's/^# frames //p' play.txt)
events=$(grep -c '^[0-9]' play.txt)
logged=$(wc -l <window.txt)
echo "played ${seconds}s: $frames frames, $events key events"
[ "$frames" = "$logged" ] || fail "the recording says $frames frames, the window logged $logged"
[ "$events" -ge $((seconds * 2)) ] || fail "only $events key events were recorded"
head -3 play.txt | diff - <(printf '# VORTANIX input recording\n# edition %s\n# version ' "$edition"; \
  sed -n 3p play.txt | cut -c11-) >/dev/null || fail "header: $(head -3 play.txt)"

# --- Headless.
"$trace" --edition "$edition" --input play.txt --frames "$frames" >headless.txt ||
  fail "stgame_trace refused the recording"
cmp -s window.txt headless.txt ||
  fail "headless replay differs from the window from frame $(cmp window.txt headless.txt | awk '{print $NF}')"
echo "headless replay: all $frames frames equal"

# --- In the window: it ends by itself after the last frame.
# A hang guard only: the replay may meet a busier machine than the play did.
timeout -s KILL $((seconds * 2 + 60)) "$game" --replay play.txt --frame-digests replayed.txt \
  2>replay.err & game_pid=$!
wid=$(wait_window 15) || fail "no replay window: $(cat replay.err)"
# The keyboard is ignored during a replay.
xdotool windowfocus "$wid"; xdotool key Left Right space
wait "$game_pid"; status=$?; game_pid=""
[ "$status" = 0 ] || fail "the replay exited with $status: $(cat replay.err)"
cmp -s window.txt replayed.txt ||
  fail "the window's replay differs ($(wc -l <replayed.txt) frames): $(cmp window.txt replayed.txt)"
echo "window replay: all $frames frames equal, then exit 0"

# --- A run begun with --start-at, near the stage's end so that it crosses the
# wrap: the window draws from that frame on, the recording says so, and the
# trace tool and the replay both begin there too.
timeout -s KILL 60 "$game" --start-at 14250 --record start.txt --frame-digests start_window.txt \
  2>start.err & game_pid=$!
wid=$(wait_window 15) || fail "no --start-at window: $(cat start.err)"
xdotool windowfocus "$wid"; sleep 0.3
xdotool keydown space; sleep 1; xdotool keydown Left; sleep 1; xdotool keyup space Left; sleep 1
"$wmclose" "$wid"
wait "$game_pid"; status=$?; game_pid=""
[ "$status" = 0 ] || fail "the --start-at run exited with $status: $(cat start.err)"
frames=$(sed -n 's/^# frames //p' start.txt)
[ "$(sed -n 4p start.txt)" = "# start-at 14250" ] || fail "start-at header: $(head -4 start.txt)"
[ "$(head -c 6 start_window.txt)" = "14250 " ] || fail "the window began at $(head -1 start_window.txt)"
[ "$frames" -gt 14300 ] || fail "the --start-at run ended at frame $frames, before the wrap"
grep -q '^[0-9]* down 32$' start.txt || fail "no key recorded after the start"
"$trace" --input start.txt --frames "$frames" >start_headless.txt ||
  fail "stgame_trace refused the --start-at recording"
cmp -s start_window.txt start_headless.txt ||
  fail "headless --start-at replay differs: $(cmp start_window.txt start_headless.txt)"
timeout -s KILL 60 "$game" --replay start.txt --frame-digests start_replayed.txt 2>replay.err
[ $? = 0 ] || fail "the --start-at replay failed: $(cat replay.err)"
cmp -s start_window.txt start_replayed.txt ||
  fail "the window's --start-at replay differs: $(cmp start_window.txt start_replayed.txt)"
echo "--start-at 14250: $((frames - 14249)) frames from the start frame, across the wrap, equal"
