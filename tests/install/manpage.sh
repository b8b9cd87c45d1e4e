#!/usr/bin/env bash
# The manual page renders without a warning, and it describes the same
# options as --help, no more and no fewer.
#   manpage.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/stage.sh"
page="$build/packaging/man/vortanix.6"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
grep -q "^OPTIONS" <<<"$text" || fail "the page has no OPTIONS section"

from_help() { "$build/bin/$1" --help | grep -oE '^  --[a-z-]+' | tr -d ' ' | sort; }
from_page=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$text" | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort)
for program in stgame_a stgame_b; do
  diff -u <(from_help $program) <(echo "$from_page") ||
    fail "packaging/man/vortanix.6 lists other options than $program --help (- help, + page): describe each option of the table there"
done
echo "manual page: renders, options as in --help"
