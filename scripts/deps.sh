#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing:
#   deps.sh play   what building and playing need (the list above its marker line)
#   deps.sh test   everything, for make test, make bench and make assets
# Quiet when everything is there already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
set_name=${1:-test}
case $set_name in
  play) filter='/^# ---- test:/q' ;;
  test) filter='' ;;
  *) echo "usage: deps.sh play|test" >&2; exit 2 ;;
esac
mapfile -t wanted < <(sed -e "$filter" "$here/debian-packages.txt" | grep -v -E '^\s*(#|$)' | tr -d ' \t\r')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q '^installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# The package lists may be missing or stale on a fresh machine.
$sudo apt-get update -q >/dev/null || $sudo apt-get update
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
