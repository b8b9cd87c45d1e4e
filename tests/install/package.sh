#!/usr/bin/env bash
# `make package` gives a .deb of the same install under /usr that a
# distribution could take: lintian finds nothing, the binaries are hardened
# and stripped, Depends names what the programs load and nothing more, and
# launchers and menu entries name /usr.
#   package.sh BUILD_DIR SOURCE_DIR DATA_FILE...  (data files relative to assets/)
set -euo pipefail
build=$1 src=$2
shift 2
data=("$@")
. "$(dirname "$0")/stage.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The package's own build, kept inside the test build so a second run is quick.
JOBS=${JOBS:-2} "$src/packaging/build-deb.sh" "$build/deb" >"$tmp/build.log" 2>&1 ||
  fail "make package failed: $(tail -20 "$tmp/build.log")"
debs=("$build"/deb/vortanix_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one vortanix_*.deb, got: ${debs[*]}"
deb=${debs[0]}

# Errors, warnings and infos alike; an info we accept would be overridden in
# the packaging with its reason.
lintian --info --display-level '>=pedantic' --fail-on error,warning,info,pedantic "$deb" \
  >"$tmp/lintian.txt" 2>&1 || fail "lintian: $(grep -E '^[EWIPX]:' "$tmp/lintian.txt" || cat "$tmp/lintian.txt")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vortanix ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[[ $(field Maintainer) == "The VORTANIX developers <"*">" ]] || fail "maintainer $(field Maintainer)"

dpkg-deb -x "$deb" "$tmp/root"
# Depends: the packages of the libraries the programs link, plus what they
# open at run time (the GL driver through libepoxy); the font is in the package.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort -u)
needed=$(for p in "$tmp"/root/usr/games/stgame_[ab]; do
           objdump -p "$p" | awk '/NEEDED/ {print $2}'; done | sort -u)
linked=$(ldd "$tmp/root/usr/games/stgame_a" "$tmp/root/usr/games/stgame_b" |
         awk -v want=" $(echo $needed) " 'index(want, " " $1 " ") {print $3}' | sort -u |
         while read -r path; do path=$(readlink -f "$path")
           { dpkg -S "$path" || dpkg -S "${path#/usr}"; } 2>/dev/null | cut -d: -f1; done | sort -u)
runtime=$(printf '%s\n' libgl1 libgl1-mesa-dri)
diff -u <(printf '%s\n' $linked $runtime | sort -u) <(echo "$depends") ||
  fail "Depends differs from what the programs load (- expected, + Depends)"

listing=$(cd "$tmp/root" && find . ! -type d | sed 's|^\.||' | sort)
id=io.github.vortanix.vortanix
want=(/usr/share/metainfo/$id.metainfo.xml
      /usr/games/stgame_a /usr/games/stgame_b /usr/games/vortanix /usr/games/vortanix-b
      /usr/share/applications/$id.desktop /usr/share/applications/${id}_b.desktop
      /usr/share/doc/vortanix/copyright /usr/share/doc/vortanix/changelog.gz
      /usr/share/man/man6/vortanix.6.gz /usr/share/man/man6/vortanix-b.6.gz
      /usr/share/man/man6/stgame_a.6.gz /usr/share/man/man6/stgame_b.6.gz
      /usr/share/icons/hicolor/256x256/apps/$id.png /usr/share/icons/hicolor/scalable/apps/$id.svg
      /usr/share/lintian/overrides/vortanix)
[ ${#data[@]} -gt 0 ] || fail "no data files named"
for f in "${data[@]}" fonts/NotoSansCJKjp-Bold-subset.otf; do
  want+=("/usr/share/games/vortanix/$f")
done
diff -u <(printf '%s\n' "${want[@]}" | sort) <(echo "$listing") ||
  fail "the package's files differ from the expected ones (- expected, + found)"

grep -qF "data='/usr/share/games/vortanix'" "$tmp/root/usr/games/vortanix" ||
  fail "packaged launcher does not fall back to /usr"
grep -qx 'Exec=/usr/games/vortanix-b' "$tmp/root/usr/share/applications/${id}_b.desktop" ||
  fail "packaged menu entry does not start /usr/games/vortanix-b"
grep -rqF "$tmp" "$tmp/root" && fail "the staging folder leaked into the package"
echo "package $(basename "$deb"): ok"
