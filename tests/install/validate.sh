#!/usr/bin/env bash
# The menu entries and the AppStream metadata pass Debian's validators, also
# when the prefix holds characters that the Exec key must quote.
#   validate.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/stage.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for prefix in /usr/local "/opt/odd \$dir/it's (1)"; do
  stage="$tmp/stage$RANDOM"
  stage_install "$build" "$stage" "$prefix"
  root="$stage$prefix"
  appstream-util validate-relax --nonet "$root/share/metainfo/vortanix.metainfo.xml" >/dev/null ||
    fail "metainfo does not validate: $(appstream-util validate-relax --nonet "$root/share/metainfo/vortanix.metainfo.xml")"
  for desktop in "$root"/share/applications/*.desktop; do
    [ -e "$desktop" ] || continue
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "$desktop does not validate: $out"
    [ -z "$out" ] || fail "$desktop: $out"
    # Undo the string escapes, then the Exec quoting: the launcher must come back.
    cmdline=$(sed -n 's/^Exec=//p' "$desktop")
    cmdline=${cmdline//\\\\/\\}
    if [[ $cmdline == \"*\" ]]; then
      cmdline=$(printf '%s' "${cmdline:1:${#cmdline}-2}" | sed 's/\\\(["`$\\]\)/\1/g')
    fi
    [ "$cmdline" = "$prefix/games/$(basename "$desktop" .desktop)" ] ||
      fail "$desktop: Exec names '$cmdline', not the launcher under $prefix"
  done
done
echo "menu entries and metainfo: valid"
