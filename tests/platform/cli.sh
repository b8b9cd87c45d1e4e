#!/usr/bin/env bash
# The programs' command line: --help and --version print and exit 0, a bad
# option prints the usage on stderr and exits 2, all before anything starts
# (no display, no data folder here: a started game would fail with 1).
#   cli.sh GAME_A GAME_B
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

# expect GAME EXIT OUT_PATTERN ERR_PATTERN ARGS...: "-" means the stream is empty.
expect() {
  local game=$1 want=$2 out=$3 err=$4; shift 4
  local name rc=0
  name=$(basename "$game")
  timeout -s KILL 20 "$game" "$@" >out.txt 2>err.txt || rc=$?
  [ "$rc" = "$want" ] || fail "$name $*: exit $rc, not $want"
  for s in out err; do
    local pattern=${!s}
    if [ "$pattern" = - ]; then
      [ -s $s.txt ] && fail "$name $*: std$s not empty: $(head -3 $s.txt)"
    elif ! grep -Eq -- "$pattern" $s.txt; then
      fail "$name $*: std$s lacks /$pattern/: $(head -3 $s.txt)"
    fi
  done
  return 0
}

for game in "$@"; do
  name=$(basename "$game")
  expect "$game" 0 "^usage: $name \[OPTION\]" - --help
  expect "$game" 0 "^$name \(VORTANIX, edition [ab]\) [0-9]+\.[0-9]+" - --version
  expect "$game" 2 - "^$name: unknown option '--bogus'" --bogus
  expect "$game" 2 - "^usage: $name" --help --bogus
  expect "$game" 2 - "unknown option 'extra'" extra
done
[ "$failures" = 0 ] && echo "command line: all good"
exit $((failures > 0))
