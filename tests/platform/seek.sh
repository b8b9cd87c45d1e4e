#!/usr/bin/env bash
# A replay's controls in the real window under Xvfb: paused, stepped, seeked
# both ways, across the stage's wrap and to both ends, and sped up; every frame
# the window drew is, digest for digest, the frame stgame_trace computes for
# its number. The progress bar shows on screen while paused, never in an F12
# screenshot.
#   seek.sh GAME TRACE VX_WMCLOSE INPUT
set -uo pipefail
game=$1 trace=$2 wmclose=$3 input=$4
. "$(dirname "$0")/x11.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
start_display
bin=$(dirname "$game")
near() { [ "$("$compare" -fuzz 4% -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
# Pixels of the bar in the bottom 30 rows: its grey track, its yellow part.
bar_pixels() {
  local grey='abs(r - 0.314) < 0.03 && abs(g - 0.314) < 0.03 && abs(b - 0.314) < 0.03'
  local yellow='r > 0.9 && g > 0.7 && g < 0.9 && b < 0.35'
  "$convert" "$work/$1.png" -gravity south -crop x30+0+0 +repage \
    -fx "$([ "$2" = grey ] && echo "$grey" || echo "$yellow")" -format '%[fx:round(mean*w*h)]' info:
}

frames=15000 # past the wrap at 14300
{ printf '# VORTANIX input recording\n# edition a\n# version 0\n'
  grep '^[0-9]' "$input" | awk -v last=$frames '$1 <= last'
  echo "# frames $frames"; } >"$work/run.txt"
"$trace" --input "$work/run.txt" --frames $frames >"$work/trace.txt" || exit 1

(cd "$bin" && exec timeout -s KILL 120 "$game" --replay "$work/run.txt" \
  --frame-digests "$work/window.txt" 2>"$work/err.txt") & game_pid=$!
wid=$(wait_window 15) || { echo "FAIL: no window: $(cat "$work/err.txt")"; exit 1; }
xdotool windowfocus "$wid"; sleep 1
key() { xdotool key "$1"; sleep "${2:-0.4}"; }
# The log grows as a temporary file beside its name until the game closes.
last_drawn() { cat "$work"/window.txt.tmp* 2>/dev/null | tail -1 | cut -d' ' -f1; }
# press KEY FRAME: the key, then until the window has drawn FRAME (a long seek
# may take several of the clock's ticks on a busy machine).
press() {
  xdotool key "$1"
  for _ in $(seq 100); do [ "$(last_drawn)" = "$2" ] && return; sleep 0.1; done
  fail "after $1 the window drew $(last_drawn), not $2"
}
key p 0.5
paused=$(last_drawn)
shot paused
want=""
for step in "bracketright $((paused + 303))" "bracketleft $paused" "period $((paused + 1))" \
  "period $((paused + 2))" "Home 1" "End $frames" "bracketleft $((frames - 303))" \
  "bracketleft $((frames - 606))" "bracketleft $((frames - 909))" \
  "bracketright $((frames - 606))" "F12 $((frames - 606))" "Next $((frames - 303))" \
  "Prior $((frames - 606))" "Prior $((frames - 909))"; do
  press $step
  [ "${step%% *}" = F12 ] || want+="${step##* } "
done
sleep 0.5
key 3; key p 1; key 4 1; key 1 1; key 5 2 # 2x, resumed, 4x, half, fastest to the end
shot ended
"$wmclose" "$wid"
finish
check "the replay closes with 0 (got $status)" [ "$status" = 0 ]

# Every frame drawn is the traced frame of its number.
awk 'NR == FNR { d[$1] = $2; next } d[$1] != $2 { bad++; if (!first) first = $1 }
     END { print FNR " frames drawn, " bad + 0 " differ" (first ? " from " first : "");
           exit bad > 0 }' "$work/trace.txt" "$work/window.txt" >"$work/compared.txt"
check "every frame drawn equals the trace: $(cat "$work/compared.txt")" [ $? = 0 ]
# The frames shown after the pause, one per control, in order.
got=$(awk -v p="$paused" 'seen { printf "%s ", $1; if (++n == 13) exit } $1 == p { seen = 1 }' \
  "$work/window.txt")
check "seeks, steps and ends drew frames $want(got $got)" [ "$got" = "$want" ]
check "the speeds played on to the last frame" [ "$(tail -1 "$work/window.txt" | cut -d' ' -f1)" = $frames ]

check "the bar is on screen while paused" [ "$(bar_pixels paused grey)" -gt 1000 ]
check "and at the end, filled" [ "$(bar_pixels ended yellow)" -gt 1000 ]
line=$(grep 'screenshot of frame' "$work/err.txt")
shot_frame=$(sed -E 's/.*frame ([0-9]+) saved to .*/\1/' <<<"$line") file=${line##* saved to }
if [ -f "$file" ]; then
  cp "$file" "$work/f12.png"
  (cd "$bin" && "$trace" --input "$work/run.txt" --frames "$shot_frame" --from "$shot_frame" \
    --png "$work/ref" >/dev/null)
  cp "$work/ref/frame_$(printf %06d "$shot_frame").png" "$work/reference.png"
  check "F12 while paused after a seek is frame $shot_frame as traced, with no bar" \
    near f12 reference
else
  fail "no F12 screenshot: $line"
fi
[ "$failures" = 0 ]
