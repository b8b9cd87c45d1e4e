#!/usr/bin/env bash
# The README's order of installs: root installs what a user built, then the
# user installs into the home folder and uninstalls again. Root's install
# must leave the build folder as the user left it; the user's install puts
# the commands in PREFIX/bin and removes everything it wrote.
#   privileges.sh BUILD_DIR SOURCE_DIR     (as root; skipped otherwise)
set -euo pipefail
build=$1 src=$2
. "$(dirname "$0")/stage.sh"
[ "$(id -u)" = 0 ] || { echo "skipped: needs root to install as root and then as another user"; exit 77; }
user=nobody
as_user() { setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- "$@"; }
as_user test -r "$build/bin/stgame_a" -a -r "$src/packaging/Install.cmake" -a -x "$src" 2>/dev/null || {
  echo "skipped: user $user cannot read $build or $src (a parent folder is closed to others)"; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"

# Root's install, as `sudo make install DESTDIR=...` runs it.
touch "$tmp/start"
DESTDIR="$tmp/root-stage" make -s -C "$src" install BUILD="$build" >/dev/null 2>&1 ||
  fail "root's make install failed"
# (ctest's own log and the package test's build are not the install's.)
changed=$(find "$build" \( -path "$build/Testing" -o -path "$build/deb" \) -prune -o -newer "$tmp/start" -print | head -5)
[ -z "$changed" ] || fail "root's install wrote into the build folder: $changed"
[ -x "$tmp/root-stage/usr/local/games/stgame_a" ] || fail "root's install has no games/stgame_a"

# The user's install into the home folder, then its removal.
home="$tmp/home"
mkdir -p "$home" && chown "$user" "$home"
run() { as_user env HOME="$home" make -s -C "$src" BUILD="$build" "$@"; }
run install PREFIX="$home/.local" >"$tmp/user-install.log" 2>&1 ||
  fail "the user's install failed: $(cat "$tmp/user-install.log")"
for f in vortanix vortanix-b stgame_a stgame_b; do
  [ -x "$home/.local/bin/$f" ] || fail "the user's install has no bin/$f"
done
grep -q "bin" "$tmp/user-install.log" || fail "the install did not say where the commands went"
"$home/.local/bin/vortanix" --version | grep -q 1.0.0 || fail "the installed launcher does not run"
run uninstall PREFIX="$home/.local" >/dev/null 2>&1 || fail "the user's uninstall failed"
# The install made .local itself, so nothing of it stays.
left=$(find "$home/.local" 2>/dev/null || true)
[ -z "$left" ] || fail "the user's uninstall left: $left"
echo "root install, then user install and uninstall: ok"
