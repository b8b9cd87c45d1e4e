#!/usr/bin/env bash
# `make package` gives a .deb of the same install under /usr: Debian's games
# layout, the runtime packages the game needs declared, and launchers and menu
# entries that name /usr. One cpack run.
#   package.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/stage.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
debs=("$tmp"/vortanix_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one vortanix_*.deb, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vortanix ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[[ $(field Maintainer) == "VORTANIX developers"* ]] || fail "maintainer $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no description"

# Every runtime package, as a whole name in Depends (or Recommends for the
# extra font weights).
depends=",$(field Depends | tr -d ' ' | sed 's/([^)]*)//g'),"
recommends=",$(field Recommends | tr -d ' '),"
for p in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 \
         fontconfig libgl1 libgl1-mesa-dri libegl1 fonts-noto-cjk; do
  [[ $depends == *",$p,"* ]] || fail "Depends lacks $p: $(field Depends)"
done
[[ $depends$recommends == *",fonts-noto-cjk-extra,"* ]] || fail "fonts-noto-cjk-extra neither depended on nor recommended"
for p in $(echo "$depends" | tr ',' ' ') fonts-noto-cjk-extra; do
  apt-cache show "$p" >/dev/null 2>&1 || fail "$p is not a Debian package"
done

listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort)
want=(/usr/share/metainfo/vortanix.metainfo.xml
      /usr/games/stgame_a /usr/games/stgame_b /usr/games/vortanix /usr/games/vortanix-b
      /usr/share/applications/vortanix.desktop /usr/share/applications/vortanix-b.desktop)
for f in images/back01.png images/jiki1.png sound/bgm01.mp3 sound/bgm02.mp3 \
         sound/bgm03.mp3 sound/bom2.mp3 sound/SHOT.mp3 sound/Loc2.mp3; do
  want+=("/usr/share/games/vortanix/$f")
done
want+=(/usr/share/icons/hicolor/256x256/apps/vortanix.png
       /usr/share/icons/hicolor/scalable/apps/vortanix.svg)
diff -u <(printf '%s\n' "${want[@]}" | sort) <(echo "$listing") ||
  fail "the package's files differ from the expected ones (- expected, + found)"

dpkg-deb -x "$deb" "$tmp/root"
grep -qF "data='/usr/share/games/vortanix'" "$tmp/root/usr/games/vortanix" ||
  fail "packaged launcher does not fall back to /usr"
grep -qx 'Exec=/usr/games/vortanix-b' "$tmp/root/usr/share/applications/vortanix-b.desktop" ||
  fail "packaged menu entry does not start /usr/games/vortanix-b"
grep -rqF "$tmp" "$tmp/root" && fail "the staging folder leaked into the package"
echo "package $(basename "$deb"): ok"
