# Sourced by the windowed tests (native and Wine) before anything else runs:
# a work folder, a display of their own, cleanup at exit, the check helpers
# and finding the game's windows.
#   work: a folder made here (or one the script made before, which it then
#     removes itself, in its cleanup hook)
#   cleanup_hook: if the script defines it, run at exit after the game is
#     killed and before the display goes
#   start_display [XVFB_OPTION...]: starts Xvfb; DISPLAY and Mesa's software
#     GL exported
#   start_wm: starts openbox on it, for the tests that need a window manager
title='VORTANIX SF SHOOTING GAME DIRECT 2D'
convert=/usr/bin/convert import=/usr/bin/import compare=/usr/bin/compare # others may come first on PATH
if [ -z "${work:-}" ]; then
  work=$(mktemp -d) own_work=1
else
  own_work=""
fi
xvfb_pid="" game_pid="" wm_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  if declare -F cleanup_hook >/dev/null; then cleanup_hook; fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -n "$own_work" ]; then
    if [ -n "${VX_KEEP_WINDOWED:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
  fi
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number itself and writes it to fd 3,
# so parallel runs never share one. -noreset: the server stays up between
# games, where a reset as the last client left could drop the next one.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "no Xvfb display could be started"; exit 1; }
  export DISPLAY=:$(head -1 "$work/display") LIBGL_ALWAYS_SOFTWARE=1
  unset SDL_VIDEODRIVER
}

# A window manager that frames, focuses and minimises windows; it is up once
# it has taken the root window's redirection (its supporting-WM property).
start_wm() {
  openbox --sm-disable >"$work/wm.txt" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "the window manager did not start"; cat "$work/wm.txt"; exit 1
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
not() { ! "$@"; }
# finish: waits for the game started in the background; its exit status goes
# into $status.
finish() { wait "$game_pid"; status=$?; game_pid=""; }

# poll SECONDS COMMAND...: until the command prints something.
poll() {
  local tries=$(($1 * 10)) out; shift
  for _ in $(seq "$tries"); do
    out=$("$@" 2>/dev/null) && [ -n "$out" ] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}
game_window() { xdotool search --name "^$title\$" 2>/dev/null | head -1; }
# wait_window SECONDS: the game's window once it shows; nothing, sooner, if
# the game ended first.
wait_window() {
  local tries=$(($1 * 10)) id
  for _ in $(seq "$tries"); do
    id=$(game_window 2>/dev/null) && [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
message_box() { xwininfo -root -tree | grep -F '"D2D' | awk '{print $1}' | head -1; }
shot() { "$import" -window "$wid" "$work/$1.png"; }
