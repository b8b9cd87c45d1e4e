#!/usr/bin/env bash
# An installed launcher starts its edition from any folder: the window comes
# up, closes on request, and the game exits with status 0. Once through a
# link on the PATH (data found beside the launcher), once as a copy elsewhere
# (data found through the prefix it was installed to). The prefix holds a
# space, a quote and a dollar sign, which the launcher must keep intact.
#   launch.sh BUILD_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
build=$1 close_window=$2
. "$(dirname "$0")/stage.sh"
title='^VORTANIX SF SHOOTING GAME DIRECT 2D$'

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

prefix="$tmp/pre fix/it's \$HOME"
stage_install "$build" "" "$prefix"
mkdir -p "$tmp/bin" "$tmp/copy" "$tmp/elsewhere"
ln -s "$prefix/games/vortanix" "$tmp/bin/vortanix"
cp "$prefix/games/vortanix-b" "$tmp/copy/vortanix-b"

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -1 "$tmp/display")"

run_game() {
  local what=$1; shift
  (cd "$tmp/elsewhere" && SDL_AUDIODRIVER=dummy exec timeout -s KILL 60 "$@") &
  local pid=$! window="" rc=0
  for _ in $(seq 150); do
    window=$(xdotool search --name "$title" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    wait "$pid" || rc=$?
    fail "$what: no game window came up (exit status $rc)"
  fi
  sleep 1  # let it draw a few frames before closing
  "$close_window" "$window" || fail "$what: could not send the close request"
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || fail "$what: the game exited with status $rc after closing"
  echo "$what: window came up and closed, exit status 0"
}

PATH="$tmp/bin:$PATH" run_game "vortanix on the PATH" vortanix
run_game "copied vortanix-b" "$tmp/copy/vortanix-b"
# Without a launcher the program finds the install's data folder itself.
run_game "stgame_a itself" "$prefix/games/stgame_a"

# The launchers pass their arguments on, spaces kept.
out=$(cd "$tmp/elsewhere" && PATH="$tmp/bin:$PATH" vortanix --version) ||
  fail "vortanix --version exited with status $?"
case $out in "stgame_a (VORTANIX, edition a) "*) ;; *) fail "vortanix --version printed '$out'" ;; esac
rc=0
err=$("$tmp/copy/vortanix-b" "--no such" 2>&1 >/dev/null) || rc=$?
[ "$rc" = 2 ] || fail "vortanix-b '--no such' exited with status $rc, not 2"
case $err in "stgame_b: unknown option '--no such'"*) ;; *) fail "vortanix-b '--no such' said '$err'" ;; esac
echo "launchers pass their arguments on"
