#!/usr/bin/env bash
# The menu entries and the AppStream metadata pass Debian's validators, also
# when the prefix holds characters that the Exec key must quote.
# Its screenshots are the README's pictures, at the size it states.
#   validate.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
. "$(dirname "$0")/stage.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for prefix in /usr/local "/opt/odd \$dir/it's (1)"; do
  stage="$tmp/stage$RANDOM"
  stage_install "$build" "$stage" "$prefix"
  root="$stage$prefix"
  metainfo="$root/share/metainfo/io.github.vortanix.vortanix.metainfo.xml"
  out=$(appstream-util validate-strict --nonet "$metainfo" 2>&1) || fail "metainfo, strict: $out"
  out=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
    fail "metainfo, pedantic: $out"
  grep -q '^[EWIP]:' <<<"$out" && fail "metainfo, pedantic: $out"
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
    launcher=vortanix; [[ $desktop == *_b.desktop ]] && launcher=vortanix-b
    [ "$cmdline" = "$prefix/games/$launcher" ] ||
      fail "$desktop: Exec names '$cmdline', not the launcher under $prefix"
  done
done
# The screenshot URLs are the project's home page plus a path in this tree.
metainfo="$build/packaging/io.github.vortanix.vortanix.metainfo.xml"
home=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo")
shots=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$(echo "$shots" | wc -l)" = 2 ] || fail "expected two screenshots, found: $shots"
while read -r width height url; do
  path=${url#"$home/raw/main/"}
  [ "$path" != "$url" ] || fail "screenshot $url is not under the home page $home"
  [ -f "$src/$path" ] || fail "screenshot $path is not in the source tree"
  grep -qF "($path)" "$src/README.md" || fail "screenshot $path is not one of the README's pictures"
  file "$src/$path" | grep -q "PNG image data, $width x $height" ||
    fail "screenshot $path is not $width x $height: $(file -b "$src/$path")"
done <<<"$shots"
echo "menu entries and metainfo: valid"
