#!/usr/bin/env bash
# Every C++ file of the tree is as .clang-format lays it out, by the
# clang-format that scripts/debian-packages.txt installs (Debian 12's, 14):
# another version lays some lines out differently. The files are git's list
# (tracked, and new ones not ignored), so build folders are never read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
git=(git -C "$root" -c safe.directory="$root")
if ! "${git[@]}" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: $root is not a git checkout, so there is no list of its files; skipped"
  exit 77
fi
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "format: no clang-format (scripts/deps.sh test installs it)" >&2
  exit 1
fi
files=()
while IFS= read -r -d '' f; do
  [[ -f $root/$f ]] && files+=("$root/$f")
done < <("${git[@]}" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  echo "format: git lists no C++ files" >&2
  exit 1
fi
if ! "$format" --dry-run --Werror --style=file "${files[@]}"; then
  echo "format: the files above differ from .clang-format; clang-format -i FILE lays them out" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
