#!/usr/bin/env bash
# The optimised and the -O0 core give the same trace for a busy run of both
# editions: every frame's digest must agree.
set -u
fast=$1 slow=$2 input=$3 frames=${4:-3000}
fail=0
for edition in a b; do
  if ! cmp -s <("$fast" --edition $edition --frames "$frames" --input "$input") \
              <("$slow" --edition $edition --frames "$frames" --input "$input"); then
    first=$(diff <("$fast" --edition $edition --frames "$frames" --input "$input") \
                 <("$slow" --edition $edition --frames "$frames" --input "$input") | head -2)
    echo "FAIL: edition $edition: the builds part at: $first"
    fail=$((fail + 1))
  fi
done
echo "$((2 - fail)) passed, $fail failed"
[ $fail -eq 0 ]
