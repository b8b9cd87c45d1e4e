# Sourced by the windowed tests (native and Wine): finding the game's windows.
title='VORTANIX SF SHOOTING GAME DIRECT 2D'
# poll SECONDS COMMAND...: until the command prints something.
poll() {
  local tries=$(($1 * 10)) out; shift
  for _ in $(seq "$tries"); do
    out=$("$@" 2>/dev/null) && [ -n "$out" ] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}
game_window() { xdotool search --name "^$title\$" | head -1; }
message_box() { xwininfo -root -tree | grep -F '"D2D' | awk '{print $1}' | head -1; }
