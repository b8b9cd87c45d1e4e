#!/usr/bin/env bash
# make fuzz: every fuzz target in turn for SECONDS each.
#   run.sh CHECK_BUILD SECONDS
set -uo pipefail
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in picture sound trace_input; do
  corpus="$build/corpus/$target" crashers="$build/crashers/$target"
  mkdir -p "$corpus" "$crashers"
  echo "fuzz_$target: $seconds s"
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashers/" \
    "$corpus" "$here/corpus/$target" 2>"$build/fuzz_$target.log"
  rc=$?
  grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$target.log"
  [ $rc -eq 0 ] || { echo "fuzz_$target found a fault: see $crashers and $build/fuzz_$target.log"; status=1; }
done
exit $status
