#!/usr/bin/env bash
# A staged install holds exactly the game's files, in Debian's games layout,
# and uninstalling removes them all while leaving other files alone.
#   tree.sh BUILD_DIR SOURCE_DIR DATA_FILE...  (data files relative to assets/)
set -euo pipefail
build=$1 src=$2
shift 2
data=("$@")
. "$(dirname "$0")/stage.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage="$tmp/stage"
root="$stage/usr/local"

# Someone else's files in the shared folders must survive the uninstall.
mkdir -p "$root/games" "$root/share/applications"
echo other > "$root/games/othergame"
echo other > "$root/share/applications/othergame.desktop"

said=$(DESTDIR="$stage" cmake -DVX_BUILD="$build" -DVX_PREFIX=/usr/local \
        -P "$src/packaging/Install.cmake" 2>&1) || fail "install failed: $said"
grep -qxF "Remove it with: make uninstall PREFIX=/usr/local DESTDIR=$stage" <<<"$said" ||
  fail "the install's hint does not name its DESTDIR: $said"

id=io.github.vortanix.vortanix
expected=(share/metainfo/$id.metainfo.xml
          games/stgame_a games/stgame_b games/vortanix games/vortanix-b
          share/applications/$id.desktop share/applications/${id}_b.desktop
          share/doc/vortanix/copyright share/doc/vortanix/changelog.gz
          share/man/man6/vortanix.6.gz share/man/man6/vortanix-b.6.gz
          share/man/man6/stgame_a.6.gz share/man/man6/stgame_b.6.gz
          share/games/vortanix/install_manifest.txt share/games/vortanix/install_folders.txt)
[ ${#data[@]} -gt 0 ] || fail "no data files named"
fonts=(fonts/NotoSansCJKjp-Bold-subset.otf) # made by the build
for f in "${data[@]}" "${fonts[@]}"; do expected+=("share/games/vortanix/$f"); done
expected+=(share/icons/hicolor/256x256/apps/$id.png
           share/icons/hicolor/scalable/apps/$id.svg)
expected+=(games/othergame share/applications/othergame.desktop)

diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "installed tree differs from the expected one (- expected, + found)"
[ -z "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"

for f in stgame_a stgame_b vortanix vortanix-b; do
  [ -x "$root/games/$f" ] || fail "games/$f is not executable"
done
sh -n "$root/games/vortanix" || fail "launcher is not valid sh"
# The fallback names the final prefix, never the staging folder.
grep -qF "data='/usr/local/share/games/vortanix'" "$root/games/vortanix" ||
  fail "launcher does not fall back to the prefix's data folder"
grep -q "$stage" "$root/games/vortanix" "$root/share/applications/$id.desktop" &&
  fail "the staging folder leaked into an installed file"
for e in "vortanix|stgame_a|$id" "vortanix-b|stgame_b|${id}_b"; do
  IFS='|' read -r launcher program desktop <<<"$e"
  grep -qx "Exec=/usr/local/games/$launcher" "$root/share/applications/$desktop.desktop" ||
    fail "$launcher.desktop does not start /usr/local/games/$launcher"
  other=stgame_a; [ "$program" = stgame_a ] && other=stgame_b
  grep -qw "$program" "$root/games/$launcher" && ! grep -qw "$other" "$root/games/$launcher" ||
    fail "$launcher does not start $program alone"
done
for f in "${data[@]}"; do
  cmp -s "$src/assets/$f" "$root/share/games/vortanix/$f" || fail "$f differs from assets/$f"
done
for f in "${fonts[@]}"; do
  cmp -s "$build/bin/$f" "$root/share/games/vortanix/$f" || fail "$f differs from the build's bin/$f"
done
file "$root/share/icons/hicolor/256x256/apps/$id.png" | grep -q 'PNG image data, 256 x 256' ||
  fail "the PNG icon is not a 256 px picture"
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" &&
  grep -q 'data:image/png;base64,' "$root/share/icons/hicolor/scalable/apps/$id.svg" ||
  fail "the SVG icon does not carry the ship"

[ "$(readlink "$root/share/man/man6/stgame_b.6.gz")" = vortanix.6.gz ] ||
  fail "stgame_b(6) is not a link to vortanix(6)"
zcat "$root/share/doc/vortanix/changelog.gz" | head -1 | grep -q '^vortanix (1\.0\.0) ' ||
  fail "the changelog does not start with this release"

stage_uninstall "$stage" /usr/local
left=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
[ "$left" = "$(printf '%s\n' games/othergame share/applications/othergame.desktop)" ] ||
  fail "after uninstall, expected only the other game's files, found: $left"
[ ! -e "$root/share/games/vortanix" ] || fail "uninstall left the data folder behind"
# Every folder the install made is gone; those that were there stay.
diff -u <(printf '%s\n' . usr usr/local usr/local/games usr/local/share usr/local/share/applications) \
        <(cd "$stage" && find . -type d | sed 's|^\./||' | sort) ||
  fail "after uninstall, the folders differ from those before the install (- before, + after)"
echo "install tree and uninstall: ok"
