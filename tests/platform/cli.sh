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

printf '# VORTANIX input recording\n# edition a\n# version 1\n5 down 37\n# frames 9\n' >rec_a.txt
printf '# VORTANIX input recording\n# edition b\n# version 1\n5 down 37\n' >cut_b.txt
for game in "$@"; do
  name=$(basename "$game")
  expect "$game" 0 "^usage: $name \[OPTION\]" - --help
  expect "$game" 0 "^$name \(VORTANIX, edition [ab]\) [0-9]+\.[0-9]+" - --version
  expect "$game" 2 - "^$name: unknown option '--bogus'" --bogus
  expect "$game" 2 - "^usage: $name" --help --bogus
  expect "$game" 2 - "unknown option 'extra'" extra
  expect "$game" 2 - "^$name: --replay: nothing.txt: cannot open" --replay nothing.txt
  expect "$game" 2 - "^$name: --record: no/such/folder.txt: cannot write" --record no/such/folder.txt
  expect "$game" 2 - "cannot be used together" --record new.txt --replay rec_a.txt
done
# Recordings of the other edition, or cut off, name the file and line.
expect "$2" 2 - "^stgame_b: --replay: rec_a.txt:2: a recording of edition a; stgame_b plays edition b" --replay rec_a.txt
expect "$1" 2 - "^stgame_a: --replay: cut_b.txt:2: a recording of edition b" --replay cut_b.txt
expect "$2" 2 - "^stgame_b: --replay: cut_b.txt:4: no '# frames N' line at the end" --replay cut_b.txt
[ "$failures" = 0 ] && echo "command line: all good"
exit $((failures > 0))
