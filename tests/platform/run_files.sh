#!/usr/bin/env bash
# The files a run writes, in the real game under Xvfb: a recording or digest
# log grows as a temporary file beside its name (what a killed game leaves),
# replaces the name only when the run closes, and a write that fails says so
# in one line with nothing claimed; a hang-up closes a recording as SIGTERM
# does. (What is refused before a run starts: cli.sh.)
#   run_files.sh GAME TRACE VX_WMCLOSE
set -uo pipefail
game=$1 trace=$2 wmclose=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
start_display
export SDL_AUDIODRIVER=dummy HOME=$work/home MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$HOME"
bash "$here/make_fixture.sh" "$work/data" || exit 1
cd "$work/data"

# play SECONDS ARGS...: the game in the background, a few keys pressed once
# its window shows, for about SECONDS; wid and game_pid set.
play() {
  local seconds=$1; shift
  timeout -s KILL 60 "$game" "$@" >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  wid=$(wait_window 15) || { fail "no window for $*: $(head -3 "$work/err.txt")"; return 1; }
  xdotool windowfocus "$wid"; sleep 0.3
  for key in Left space Right; do xdotool keydown "$key"; sleep 0.2; xdotool keyup "$key"; done
  sleep "$seconds"
}
recording() { printf '# VORTANIX input recording\n# edition a\n# version 0\n# frames 3\n' >"$1"; }
quiet() { "$@" >/dev/null 2>&1; }
leftovers() { ls -A | grep '\.tmp[0-9]*$'; }

# A run that closes replaces the old recording and log with its own.
recording old.txt; printf '1 0123456789abcdef\n' >old_digests.txt
if play 1 --record old.txt --frame-digests old_digests.txt; then
  check "while it runs, the old recording is still there" grep -qx '# frames 3' old.txt
  temp=$(ls old.txt.tmp* 2>/dev/null)
  check "and the new one grows beside it, flushed ($temp)" grep -q '^[0-9]* down 37$' "$temp"
  "$wmclose" "$wid"; finish
  check "the run closes with 0 (got $status)" [ "$status" = 0 ]
  frames=$(sed -n 's/^# frames //p' old.txt)
  check "then the recording is the run's, $frames frames" [ "${frames:-0}" -gt 10 ]
  check "as is the log" [ "$(wc -l <old_digests.txt)" = "$frames" ]
  check "which the trace tool's replay matches" cmp -s old_digests.txt \
    <("$trace" --input old.txt --frames "$frames")
  check "and nothing is left beside them" [ -z "$(leftovers)" ]
fi

# Killed: the old file stays, and what the run had is in its temporary file.
recording old.txt
if play 1 --record old.txt; then
  kill -KILL "$(pgrep -P "$game_pid")"; finish # the game itself, not its timeout
  check "a killed run leaves the old recording" grep -qx '# frames 3' old.txt
  temp=$(ls old.txt.tmp* 2>/dev/null)
  check "and its keys so far beside it ($temp)" grep -q '^[0-9]* up 39$' "$temp"
  rm -f old.txt.tmp*
fi

# Hung up, as when the terminal closes: the recording ends as on SIGTERM.
if play 0.5 --record hup.txt; then
  kill -HUP "$game_pid"; finish
  frames=$(sed -n 's/^# frames //p' hup.txt)
  check "a hang-up closes the recording (status $status, ${frames:-no} frames)" [ "${frames:-0}" -gt 10 ]
  check "which the trace tool takes" quiet "$trace" --input hup.txt --frames "$frames"
fi

# A disk that takes 1 kB (a file-size limit, its signal ignored): the log
# fails part way; one line says so, nothing is claimed, the old log stays.
printf '1 0123456789abcdef\n' >old_digests.txt
(trap '' XFSZ && ulimit -f 1 && exec timeout -s KILL 60 "$game" --frame-digests old_digests.txt \
   --record full.txt) >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
if wid=$(wait_window 15); then
  sleep 3; "$wmclose" "$wid"; finish
  check "a full disk ends the run with 1 (got $status)" [ "$status" = 1 ]
  check "saying so in one line ($(cat "$work/err.txt"))" \
    [ "$(cat "$work/err.txt")" = "stgame: --frame-digests: cannot write old_digests.txt: File too large; the old file is left as it was" ]
  check "the old log is left" [ "$(cat old_digests.txt)" = "1 0123456789abcdef" ]
  check "the recording that fitted is kept" grep -q '^# frames ' full.txt
  check "and nothing is left beside them" [ -z "$(leftovers)" ]
else
  fail "no window on a full disk: $(head -3 "$work/err.txt")"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the files a run writes: all good"
