#!/usr/bin/env bash
# make fuzz: every fuzz target at once for SECONDS, each in FUZZ_FORKS
# processes (default 1) that carry on past a crash, so one run collects every
# crasher it meets. Says each target's last coverage line and its new crashers.
#   run.sh BUILD SECONDS
set -uo pipefail
build=$1 seconds=$2 forks=${FUZZ_FORKS:-1}
here=$(cd "$(dirname "$0")" && pwd)
targets=(picture sound trace_input)
start=$build/fuzz.start
mkdir -p "$build" && : >"$start"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target" crashers="$build/crashers/$target"
  mkdir -p "$corpus" "$crashers"
  echo "fuzz_$target: $seconds s in $forks process(es), log $build/fuzz_$target.log"
  "$build/bin/fuzz_$target" -fork="$forks" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -artifact_prefix="$crashers/" "$corpus" "$here/corpus/$target" >"$build/fuzz_$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}"
  rc=$?
  target=${targets[$i]} crashers="$build/crashers/${targets[$i]}"
  echo "fuzz_$target: $(grep -E '^#[0-9]+: cov:' "$build/fuzz_$target.log" | tail -n 1)"
  found=$(find "$crashers" -type f -newer "$start" | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz_$target found $found fault(s): see $crashers and $build/fuzz_$target.log"
    status=1
  fi
done
exit $status
