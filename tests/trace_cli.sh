#!/usr/bin/env bash
# stgame_trace's command line: bad options and input files are refused with
# exit status 2, a message naming the problem, and no frame run.
set -u
trace=$1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0 pass=0

refuse() { # expected-message-fragment, then the arguments
  local want=$1; shift
  "$trace" "$@" >"$tmp/out" 2>"$tmp/err"; local rc=$?
  if [ $rc -ne 2 ] || [ -s "$tmp/out" ] || ! grep -q -- "$want" "$tmp/err"; then
    echo "FAIL: $* -> rc $rc, stdout $(wc -c <"$tmp/out") bytes, stderr: $(cat "$tmp/err")"
    fail=$((fail + 1))
  else
    pass=$((pass + 1))
  fi
}

printf '1 down 32\n' >"$tmp/ok.txt"
printf '# comment\n\n3 down 32\n2 sideways 32\n' >"$tmp/badaction.txt"
printf '1 down 256\n' >"$tmp/badkey.txt"
printf '0 down 32\n' >"$tmp/badframe.txt"
printf '1 down\n' >"$tmp/short.txt"
printf '1 down 32 extra\n' >"$tmp/long.txt"
printf '1 down 0x20\n' >"$tmp/hex.txt"

refuse "unknown option '--bogus'" --bogus
refuse "--frames: not a whole number" --frames 0
refuse "--frames: not a whole number" --frames 12x
refuse "--frames needs N" --frames
refuse "--from: not a whole number" --from -3
refuse "--edition: not a or b" --edition c
refuse "--lines takes no value" --lines=1
refuse "^usage: stgame_trace \[OPTION\]" --help --bogus
refuse "missing.txt: no such file" --input "$tmp/missing.txt"
refuse "badaction.txt:4:" --input "$tmp/badaction.txt"
refuse "badkey.txt:1:" --input "$tmp/badkey.txt"
refuse "badframe.txt:1:" --input "$tmp/badframe.txt"
refuse "short.txt:1:" --input "$tmp/short.txt"
refuse "long.txt:1:" --input "$tmp/long.txt"
refuse "hex.txt:1:" --input "$tmp/hex.txt"
refuse "is a folder" --input "$tmp"
# Read as the game reads its assets: a FIFO or a device neither blocks nor
# runs out of memory, and the size is capped before anything is read.
mkfifo "$tmp/fifo"
refuse "fifo: is not a regular file (a FIFO)" --input "$tmp/fifo"
refuse "is not a regular file (a device)" --input /dev/zero
truncate -s 65M "$tmp/huge.txt"
refuse "huge.txt: too large: 65 MB, at most 64 MB" --input "$tmp/huge.txt"

# --help and --version, as the game's: on stdout, exit 0, before any frame.
for option in --help --version; do
  "$trace" "$option" --frames 3 >"$tmp/out" 2>"$tmp/err"; rc=$?
  case $option in
    --help) want='^usage: stgame_trace \[OPTION\]' ;;
    *) want='^stgame_trace \(VORTANIX\) [0-9]+\.[0-9]+' ;;
  esac
  if [ $rc -eq 0 ] && [ ! -s "$tmp/err" ] && grep -Eq "$want" "$tmp/out" && ! grep -Eq '^[0-9]+ ' "$tmp/out"; then
    pass=$((pass + 1))
  else
    echo "FAIL: $option -> rc $rc: $(head -2 "$tmp/out") $(cat "$tmp/err")"; fail=$((fail + 1))
  fi
done
"$trace" --help >"$tmp/out"
for option in --edition --frames --from --input --lines --png; do
  if grep -q "^  $option " "$tmp/out"; then pass=$((pass + 1)); else
    echo "FAIL: --help does not list $option"; fail=$((fail + 1)); fi
done
"$trace" --frames=3 >"$tmp/out" 2>&1
if [ "$(wc -l <"$tmp/out")" -eq 3 ]; then pass=$((pass + 1)); else
  echo "FAIL: --frames=3 wrote $(wc -l <"$tmp/out") lines"; fail=$((fail + 1)); fi

# Good runs: digest lines by default, one per written frame.
out=$("$trace" --frames 5 --from 4 --input "$tmp/ok.txt")
if [ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] &&
   printf '%s\n' "$out" | grep -qE '^4 [0-9a-f]{16}$'; then
  pass=$((pass + 1))
else
  echo "FAIL: digest lines: $out"; fail=$((fail + 1))
fi
# A digest is the FNV-1a of the frame's lines.
lines=$("$trace" --frames 2 --from 2 --lines)
digest=$("$trace" --frames 2 --from 2 | cut -d' ' -f2)
want=$(printf '%s\n' "$lines" | python3 -c '
import sys
h = 14695981039346656037
for b in sys.stdin.buffer.read():
    h = ((h ^ b) * 1099511628211) % (1 << 64)
print("%016x" % h)')
if [ "$digest" = "$want" ]; then pass=$((pass + 1)); else
  echo "FAIL: digest $digest, FNV-1a of the lines $want"; fail=$((fail + 1)); fi

# A recording's header: its edition is the run's, and a run begun with
# --start-at is written from the frame the player first saw.
recording() { # edition, extra header line, then the events
  printf '# VORTANIX input recording\n# edition %s\n# version 0\n%b%b# frames 300\n' "$@"; }
events='120 down 32\n180 up 32\n'
printf "$events" >"$tmp/plain.txt"
recording b '' "$events" >"$tmp/rec_b.txt"
recording a '# start-at 150\n' "$events" >"$tmp/rec_start.txt"
recording c '' '' >"$tmp/rec_c.txt"
recording a '# start-at 0\n' '' >"$tmp/rec_start0.txt"
same() { # what, then two commands' arguments separated by --
  local what=$1; shift
  local left=() ; while [ "$1" != -- ]; do left+=("$1"); shift; done; shift
  if cmp -s <("$trace" "${left[@]}") <("$trace" "$@"); then pass=$((pass + 1)); else
    echo "FAIL: $what: $* differs from ${left[*]}"; fail=$((fail + 1)); fi
}
same "edition from the header" --frames 300 --input "$tmp/rec_b.txt" -- \
  --frames 300 --edition b --input "$tmp/plain.txt"
same "--edition agreeing with the header" --frames 300 --edition b --input "$tmp/rec_b.txt" -- \
  --frames 300 --edition b --input "$tmp/plain.txt"
same "written from the start frame" --frames 300 --input "$tmp/rec_start.txt" -- \
  --frames 300 --from 150 --input "$tmp/plain.txt"
same "--from over the start frame" --frames 300 --from 2 --input "$tmp/rec_start.txt" -- \
  --frames 300 --from 2 --input "$tmp/plain.txt"
if cmp -s <("$trace" --frames 300 --input "$tmp/rec_b.txt") <("$trace" --frames 300 --input "$tmp/plain.txt"); then
  echo "FAIL: the editions' traces are the same, so the header test proves nothing"; fail=$((fail + 1)); fi
refuse "--edition a: $tmp/rec_b.txt is a recording of edition b" --edition a --input "$tmp/rec_b.txt"
refuse "rec_c.txt:2: expected '# edition a' or '# edition b'" --input "$tmp/rec_c.txt"
refuse "rec_start0.txt:4: expected '# start-at N'" --input "$tmp/rec_start0.txt"

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
