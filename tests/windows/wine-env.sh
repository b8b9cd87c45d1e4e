# Sourced by the Wine tests: a Wine of this run's own in $work, stopped at exit.
#   work: a fresh folder; HOME, the Wine prefix and the ALSA setup live in it.
# Sound goes to ALSA's null device (a test that listens puts a file in front
# of it); WINEDEBUG=-all keeps Wine's own chatter out of the logs.
work=$(mktemp -d)
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installers: they would wait for a click that never comes.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
wine_cleanup() {
  # Only this prefix's wineserver, and with it every Wine process of the run.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  if [ -n "${VX_KEEP_WINE:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
# The prefix is made once per run; under a hard timeout, as everything here.
wine_boot() {
  timeout -s KILL 120 wineboot -i >"$work/wineboot.log" 2>&1 || {
    echo "wineboot failed:"; cat "$work/wineboot.log"; return 1; }
  wineserver -w
}
