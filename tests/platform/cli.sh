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
  expect "$game" 2 - "^$name: --replay: nothing.txt: no such file" --replay nothing.txt
  expect "$game" 2 - "^$name: --record: cannot write no/such/folder.txt: No such file or directory" --record no/such/folder.txt
  expect "$game" 2 - "cannot be used together" --record new.txt --replay rec_a.txt
done
# The files a run writes: a file that is not a recording or a digest log,
# the recording replayed, or one file for both is refused before anything
# starts (exit 2); an old recording or log is replaced only by a run that
# started (here none does: no display, exit 1). Nothing is touched.
printf '\x89PNG\r\n\x1a\n picture' >picture.png
printf '1 0123456789abcdef\n2 fedcba9876543210\n' >old_digests.txt
cp rec_a.txt old_rec.txt
before=$(cat picture.png rec_a.txt old_rec.txt old_digests.txt | md5sum)
for game in "$@"; do
  name=$(basename "$game")
  for option in --record --frame-digests; do
    expect "$game" 2 - "^$name: $option: picture.png: exists and is neither a recording nor a digest log: it is left as it is" $option picture.png
    expect "$game" 2 - "^$name: $option: /dev/full: exists and is not a regular file \(a device\)" $option /dev/full
    expect "$game" 2 - "^$name: $option: \.: exists and is a folder" $option .
  done
  expect "$game" 2 - "^$name: --frame-digests: ./rec_a.txt: is the recording being replayed" --replay rec_a.txt --frame-digests ./rec_a.txt
  expect "$game" 2 - "^$name: --record and --frame-digests name the same file, both.txt" --record both.txt --frame-digests "$work/both.txt"
  [ -e both.txt ] && fail "$name: the refused run made both.txt"
  expect "$game" 1 - "no display" --record old_rec.txt --frame-digests old_digests.txt
done
[ "$(cat picture.png rec_a.txt old_rec.txt old_digests.txt | md5sum)" = "$before" ] ||
  fail "a refused or failed start changed a file"
leftovers=$(ls | grep -v -x -e picture.png -e rec_a.txt -e old_rec.txt -e old_digests.txt -e cut_b.txt -e out.txt -e err.txt)
[ -z "$leftovers" ] || fail "files left behind: $leftovers"

# A recording of 64 MiB of blank lines is read in memory of its size, under
# a cap of 1 GB (it took 2.3 GB, then aborted).
{ printf '# VORTANIX input recording\n# edition a\n# version 1\n'; head -c 67108800 /dev/zero | tr '\0' '\n'; } >blank.txt
(ulimit -v 1000000; exec "$1" --replay blank.txt) >out.txt 2>err.txt; rc=$?
[ "$rc" = 2 ] && grep -q "^stgame_a: --replay: blank.txt:3: no '# frames N' line at the end" err.txt ||
  fail "64 MiB of blank lines: exit $rc: $(head -c 300 err.txt)"
rm -f blank.txt

# Recordings of the other edition, or cut off, name the file and line.
expect "$2" 2 - "^stgame_b: --replay: rec_a.txt:2: a recording of edition a; stgame_b plays edition b" --replay rec_a.txt
expect "$1" 2 - "^stgame_a: --replay: cut_b.txt:2: a recording of edition b" --replay cut_b.txt
expect "$2" 2 - "^stgame_b: --replay: cut_b.txt:4: no '# frames N' line at the end" --replay cut_b.txt
[ "$failures" = 0 ] && echo "command line: all good"
exit $((failures > 0))
