#!/usr/bin/env bash
# The first frames of each edition, line for line, against the committed
# traces. After an intended change of behaviour, regenerate with
# UPDATE_GOLDEN=1 and read the diff before committing it.
set -u
trace=$1 golden=$2
fail=0
for edition in a b; do
  for spec in "1:3" "120:2"; do
    from=${spec%%:*} count=${spec##*:}
    file="$golden/edition_${edition}_from_${from}.txt"
    got=$("$trace" --edition "$edition" --from "$from" --frames $((from + count - 1)) --lines \
          --input "$golden/../inputs/busy.txt")
    if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
      printf '%s\n' "$got" >"$file"
    elif ! diff -u "$file" <(printf '%s\n' "$got") | head -40; then
      :
    fi
    if [ "${UPDATE_GOLDEN:-0}" != 1 ] && ! diff -q "$file" <(printf '%s\n' "$got") >/dev/null; then
      echo "FAIL: edition $edition from frame $from differs from $file"
      fail=$((fail + 1))
    fi
  done
done
[ $fail -eq 0 ] && echo "4 passed, 0 failed" || echo "$((4 - fail)) passed, $fail failed"
[ $fail -eq 0 ]
