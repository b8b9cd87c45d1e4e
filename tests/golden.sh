#!/usr/bin/env bash
# The committed traces: the first frames of each edition line for line, and
# whole stages (past the wrap) as the digest of every frame, gzip-compressed,
# with the busy input and with none. After an intended change of behaviour,
# regenerate with UPDATE_GOLDEN=1 and read the diff before committing it; a
# digest mismatch names the first frame to look at with --lines.
set -u
trace=$1 golden=$2 editions=${3:-a b}
busy="$golden/../inputs/busy.txt"
tmp=$(mktemp); trap 'rm -f "$tmp"' EXIT
pass=0 fail=0

# The golden file as text; a .gz one is compressed (gzip -n: the same bytes
# on every update).
golden_text() { case $1 in *.gz) gzip -dc "$1" ;; *) cat "$1" ;; esac; }

check() { # file, then stgame_trace's arguments
  local file=$1; shift
  if ! "$trace" "$@" >"$tmp"; then
    echo "FAIL: stgame_trace $* did not run"
    fail=$((fail + 1))
  elif [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    case $file in *.gz) gzip -9n <"$tmp" >"$file" ;; *) cp "$tmp" "$file" ;; esac
  elif golden_text "$file" | cmp -s - "$tmp"; then
    pass=$((pass + 1))
  else
    echo "FAIL: stgame_trace $* differs from $(basename "$file"):"
    diff -u <(golden_text "$file") "$tmp" | head -12
    fail=$((fail + 1))
  fi
}

for edition in $editions; do
  check "$golden/edition_${edition}_from_1.txt" --edition $edition --frames 3 --lines --input "$busy"
  check "$golden/edition_${edition}_from_120.txt" --edition $edition --from 120 --frames 121 --lines --input "$busy"
  check "$golden/stage_${edition}_busy.txt.gz" --edition $edition --frames 14400 --input "$busy"
  check "$golden/stage_${edition}_idle.txt.gz" --edition $edition --frames 14400
done
echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
