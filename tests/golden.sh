#!/usr/bin/env bash
# The committed traces: the first frames of each edition line for line, and
# whole stages (past the wrap) as the digests of every 25th frame, with the busy
# input and with none. After an intended change of behaviour, regenerate with
# UPDATE_GOLDEN=1 and read the diff before committing it; a digest mismatch
# names the first frame to look at with --lines.
set -u
trace=$1 golden=$2 editions=${3:-a b}
busy="$golden/../inputs/busy.txt"
tmp=$(mktemp); trap 'rm -f "$tmp"' EXIT
pass=0 fail=0

check() { # every (0: all lines), file, then stgame_trace's arguments
  local every=$1 file=$2; shift 2
  if [ "$every" -gt 0 ]; then
    "$trace" "$@" | awk -v n="$every" '$1 % n == 0' >"$tmp"
  else
    "$trace" "$@" >"$tmp"
  fi
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$tmp" "$file"
  elif cmp -s "$file" "$tmp"; then
    pass=$((pass + 1))
  else
    echo "FAIL: stgame_trace $* differs from $(basename "$file"):"
    diff -u "$file" "$tmp" | head -12
    fail=$((fail + 1))
  fi
}

for edition in $editions; do
  check 0 "$golden/edition_${edition}_from_1.txt" --edition $edition --frames 3 --lines --input "$busy"
  check 0 "$golden/edition_${edition}_from_120.txt" --edition $edition --from 120 --frames 121 --lines --input "$busy"
  check 25 "$golden/stage_${edition}_busy.txt" --edition $edition --frames 14400 --input "$busy"
  check 25 "$golden/stage_${edition}_idle.txt" --edition $edition --frames 14400
done
echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
