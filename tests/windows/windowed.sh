#!/usr/bin/env bash
# The Windows zip under Wine and Xvfb (Mesa's software GL behind Wine's WGL):
#   windowed.sh ZIP VX_WMCLOSE MAKE_FIXTURE
# unpacked in a folder of its own and started from another one, as a
# double-click would; every run under a hard timeout, since a message box or
# a crash dialog never closes by itself.
set -uo pipefail
zip=$1 wmclose=$2 make_fixture=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh" # work, removed by wine_cleanup
cleanup_hook() { wine_cleanup; }
. "$here/../platform/x11.sh"
not_grep() { ! grep -q "$@"; }

wine_boot || exit 1
start_display

# Unpacked under a name no single-byte code page holds: the programs take
# their folder from SDL in UTF-8.
unpacked="$work/ゲーム"
mkdir -p "$unpacked" "$work/elsewhere"
unzip -q "$zip" -d "$unpacked" || { echo "cannot unpack $zip"; exit 1; }
game=$(echo "$unpacked"/*/stgame_a.exe)

# start DIR EXE [ENV...] [-- ARGS...]: runs the program from DIR in the background.
start() {
  local dir=$1 exe=$2 env=(); shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  (cd "$dir" && exec env "${env[@]}" timeout -s KILL 60 wine "$exe" "$@" >"$dir/out.txt" 2>"$dir/err.txt") &
  game_pid=$!
}
identify_size() { /usr/bin/identify -format '%m-%wx%h' "$1" 2>/dev/null; }
client_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
ship_x() { # the fixture's ship is the only blue
  "$convert" "$work/$1.png" -fuzz 25% -fill black +opaque '#0000ff' -format '%@' info: |
    sed -E 's/[0-9]+x[0-9]+\+([0-9]+)\+[0-9]+/\1/'
}

# --- The unpacked game started from another folder: it finds its data beside
# itself (in a folder of Japanese name), opens its window, runs at 30 frames a second, closes with 0. Wine's
# fps channel reports the swap rate about once a second. Its sound goes
# through Wine's audio into a file, as 16-bit stereo at 44.1 kHz whatever Wine
# asks of ALSA; Wine paces it as a device would.
null_sound=$(cat "$HOME/.asoundrc")
sound="$work/sound.raw"
cat >"$HOME/.asoundrc" <<ALSA
pcm.!default { type plug; slave { pcm "captured"; format S16_LE; rate 44100; channels 2 } }
pcm.captured { type file; slave.pcm "null"; file "$sound"; format "raw" }
ctl.!default { type hw card 0 }
ALSA
start "$work/elsewhere" "$game" WINEDEBUG=-all,+fps
if wid=$(poll 30 game_window); then
  check "window title" [ "$(xdotool getwindowname "$wid")" = "$title" ]
  geometry=$(client_size "$wid")
  check "client area 600 x 720 (got $geometry)" [ "$geometry" = 600x720 ]
  sleep 8
  "$wmclose" "$wid"
  finish
  check "closing the window exits 0 (got $status)" [ "$status" = 0 ]
  # The first report covers the start-up; the rest are whole seconds of play.
  rates=$(grep -o 'approx [0-9.]*fps' "$work/elsewhere/err.txt" | awk 'NR > 1 {print $2 + 0}')
  read -r mean best worst < <(echo "$rates" |
    awk '{s += $1; n++; if ($1 > hi) hi = $1; if (n == 1 || $1 < lo) lo = $1}
         END {if (n) printf "%.2f %.2f %.2f", s / n, hi, lo}')
  echo "frames per second under Wine: $(echo $rates)"
  # Never faster than the 33 ms timer in any second; slower only by frames a
  # busy machine's software GL could not paint in time (the game does not
  # catch up), so the timer's own pace shows in the best second.
  check "about 30 frames a second (mean ${mean:-none}, best ${best:-none}, worst ${worst:-none} over $(echo "$rates" | grep -c .) s)" \
    awk "BEGIN {exit !(${best:-0} >= 28 && ${best:-0} <= 31.5 && ${mean:-0} >= 15)}"
  check "nothing failed to draw" not_grep 'cannot draw' "$work/elsewhere/err.txt"
  # The title music, decoded by the Windows build's own libraries: loud
  # enough to be it, and as long as most of the 8 s played.
  sound_stats=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$sound" -n stats 2>&1)
  seconds=$(awk '/^Length s/{print $3}' <<<"$sound_stats")
  rms=$(awk '/^RMS lev dB/{print $4}' <<<"$sound_stats")
  echo "sound under Wine: ${seconds:-none} s, RMS ${rms:-none} dB"
  # Given as strings: silence is "-inf", which awk's program text would read
  # as minus an unset variable.
  check "music under Wine (${seconds:-no} s at RMS ${rms:-no} dB)" \
    awk -v s="$seconds" -v r="$rms" 'BEGIN {exit !(s + 0 >= 5 && s + 0 <= 30 && r != "-inf" && r + 0 > -30)}'
else
  fail "no game window"; cat "$work/elsewhere/err.txt"; kill -KILL "$game_pid"; finish
fi
echo "$null_sound" >"$HOME/.asoundrc"

# --- Keys, on the fixture's pictures (its ship is plain blue): the current
# folder comes first in the data folder search.
bash "$make_fixture" "$work/fixture" || exit 1
start "$work/fixture" "$game"
if wid=$(poll 30 game_window); then
  xdotool windowfocus "$wid"; sleep 1
  shot before
  xdotool keydown Left; sleep 0.5; xdotool keyup Left
  shot moved
  x0=$(ship_x before) x1=$(ship_x moved)
  check "the left arrow moves the ship (x $x0 -> $x1)" [ "${x1:-999}" -lt "$((${x0:-0} - 10))" ]
  "$wmclose" "$wid"
  finish
  check "closing exits 0 (got $status)" [ "$status" = 0 ]
else
  fail "no game window on the fixture"; cat "$work/fixture/err.txt"; kill -KILL "$game_pid"; finish
fi

# --- images\ missing: the message box, no game window, OK, exit status 1.
cp -r "$unpacked" "$work/broken"
rm -rf "$work"/broken/*/images
start "$work/elsewhere" "$(echo "$work"/broken/*/stgame_a.exe)"
if box=$(poll 30 message_box); then
  check "no images: no game window" [ -z "$(game_window)" ]
  xdotool windowfocus "$box" 2>/dev/null; sleep 0.3; xdotool key Return
  finish
  check "no images: OK ends the game with 1 (got $status)" [ "$status" = 1 ]
else
  fail "no images: no message box"; cat "$work/elsewhere/err.txt"
fi

# --- The player's folders, where Windows names them: settings.ini in the
# roaming application data folder, F12's pictures in the Pictures folder. Both
# are moved, as a player may move them, to names no single-byte code page
# holds: the game must ask the shell, not build them from the profile folder.
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
timeout -s KILL 30 wine reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d 'C:\設定' /f >/dev/null &&
  timeout -s KILL 30 wine reg add "$shell_folders" /v "My Pictures" /t REG_EXPAND_SZ /d 'C:\写真' /f >/dev/null ||
  fail "cannot move the shell folders"
wineserver -w
settings="$WINEPREFIX/drive_c/設定/VORTANIX/settings.ini" shots="$WINEPREFIX/drive_c/写真/VORTANIX"
start "$work/elsewhere" "$game" -- --scale 0.5
if wid=$(wait_window 30); then
  check "--scale 0.5 gives a 300 x 360 window (got $(client_size "$wid"))" [ "$(client_size "$wid")" = 300x360 ]
  "$wmclose" "$wid"
  finish
  check "the scale is kept in AppData's VORTANIX\\settings.ini" grep -qx 'scale = 0.5' "$settings"
else
  fail "no window at --scale 0.5"; cat "$work/elsewhere/err.txt"; kill -KILL "$game_pid"; finish
fi
start "$work/elsewhere" "$game"
if wid=$(wait_window 30); then
  check "the next run remembers it (got $(client_size "$wid"))" [ "$(client_size "$wid")" = 300x360 ]
  xdotool windowfocus "$wid"; sleep 1
  xdotool key F12
  saved=$(poll 10 grep -o 'saved to .*' "$work/elsewhere/err.txt" | tr -d '\r')
  # M rewrites the file over the one there.
  xdotool key m
  poll 10 grep -x 'muted = 1' "$settings" >/dev/null
  "$wmclose" "$wid"
  finish
  check "F12 says where it saved (${saved:-nothing})" grep -q 'C:\\写真\\VORTANIX\\vortanix-[0-9-]*\.png$' <<<"$saved"
  shot_files=$(ls "$shots"/vortanix-*.png 2>/dev/null)
  check "one screenshot in Pictures\\VORTANIX (has: $(echo $shot_files))" [ "$(echo "$shot_files" | grep -c .)" = 1 ]
  check "and it is a PNG of the frame at the window's size ($(identify_size "$shot_files"))" \
    [ "$(identify_size "$shot_files")" = PNG-300x360 ]
  check "settings.ini is rewritten over itself: muted" grep -qx 'muted = 1' "$settings"
  check "and the scale is still there" grep -qx 'scale = 0.5' "$settings"
  check "and no temporary file is left" [ "$(ls "$(dirname "$settings")")" = settings.ini ]
else
  fail "no window on the second run"; cat "$work/elsewhere/err.txt"; kill -KILL "$game_pid"; finish
fi

[ "$failures" -eq 0 ] || { echo "$failures Wine check(s) failed"; exit 1; }
echo "all Wine window checks passed"
