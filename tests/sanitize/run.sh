#!/usr/bin/env bash
# The clang build with AddressSanitizer and UndefinedBehaviorSanitizer:
#   run.sh RELEASE_BUILD CHECK_BUILD
# runs the core and platform tests, three stages of the busy input in each
# edition (digests equal to the release build's), and every fuzz corpus.
set -uo pipefail
release=$1 check=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0 passes=0
step() { # name, command...
  local name=$1; shift
  if "$@" >"$work/$name.log" 2>&1; then echo "ok: $name"; passes=$((passes + 1)); else
    echo "FAIL: $name"; tail -40 "$work/$name.log"; failures=$((failures + 1)); fi
}

step core_tests "$check/bin/core_tests" --gtest_brief=1
step platform_tests "$check/bin/platform_tests" --gtest_brief=1

stages=$((3 * 14300))
digests() { # build edition
  "$1/bin/stgame_trace" --edition "$2" --frames "$stages" --input "$root/tests/inputs/busy.txt" \
    >"$work/$(basename "$1")_$2.txt"
}
same_stages() { # edition
  digests "$release" "$1" && digests "$check" "$1" &&
    cmp "$work/$(basename "$release")_$1.txt" "$work/$(basename "$check")_$1.txt"
}
# Both editions at once: each is a single thread.
same_stages a >"$work/stages_a.log" 2>&1 & pid_a=$!
same_stages b >"$work/stages_b.log" 2>&1 & pid_b=$!
for edition in a b; do
  pid=pid_$edition
  if wait "${!pid}"; then echo "ok: three busy stages of edition $edition, digests as released"
    passes=$((passes + 1)); else
    echo "FAIL: three busy stages of edition $edition"; tail -40 "$work/stages_$edition.log"
    failures=$((failures + 1)); fi
done

for target in picture sound trace_input; do
  step "fuzz_corpus_$target" "$check/bin/fuzz_$target" -runs=0 "$root/tests/fuzz/corpus/$target"
done
echo "sanitize: $passes passed, $failures failed"
[ "$failures" -eq 0 ] || exit 1
