#!/usr/bin/env bash
# Cross-builds the game's libraries for a foreign target from Debian's own
# source packages, and prints the folder they were installed to.
#
#   scripts/cross/build.sh TARGET      (TARGET: a recipe scripts/cross/TARGET.sh)
#
# A recipe sets PACKAGES, the source packages in build order, each as
# "source=binary": the version fetched is the source version of the installed
# binary package, so the foreign build uses the same library versions as the
# native one and the cache key is known without asking the network (should
# the archive have moved on, the newest revision of the same upstream version). For each
# source package it defines build_<source> (- and . as _), run inside
# the unpacked source with PREFIX, JOBS and SRC_VERSION set, its output going to a log. It
# may define recipe_check (is the toolchain there? runs first, even when the
# build is cached) and recipe_env (compilers, pkg-config paths, ...; runs
# once before the builds). RECIPE_FILES lists further files the builds
# depend on (a toolchain file, say); they are part of the cache key.
#
# Sources come through a private apt configuration under the cache folder: a
# deb-src entry for each Debian archive this machine's apt already uses. The
# system's apt setup is read, never changed. Builds are cached under
# ${XDG_CACHE_HOME:-$HOME/.cache}/vortanix/cross/TARGET-KEY, KEY hashing the
# recipe and the source versions; a cached build is used as it is.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
target=${1:?usage: $0 TARGET}
recipe=$here/$target.sh
[ -f "$recipe" ] || { echo "cross: no recipe $recipe" >&2; exit 2; }

cache=${XDG_CACHE_HOME:-$HOME/.cache}/vortanix
JOBS=${JOBS:-6}
export JOBS

PACKAGES=()
RECIPE_FILES=()
# shellcheck source=/dev/null
. "$recipe"
if declare -F recipe_check >/dev/null; then recipe_check; fi

# Pin every source package to the version of its installed binary package.
versions=()
for entry in "${PACKAGES[@]}"; do
  src=${entry%%=*} bin=${entry#*=}
  ver=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null) || ver=
  [ -n "$ver" ] || { echo "cross: $bin is not installed (it pins the version of $src)" >&2; exit 1; }
  versions+=("$src=$ver")
done
key=$( { cat "$recipe" "${RECIPE_FILES[@]}" | sha256sum; printf '%s\n' "${versions[@]}"; } | sha256sum | cut -c1-16)
out=$cache/cross/$target-$key
if [ -f "$out/.complete" ]; then
  touch "$out/.used"
  echo "$out"
  exit 0
fi

mkdir -p "$cache/cross"
exec 9>"$cache/cross/$target.lock"
flock 9
if [ -f "$out/.complete" ]; then # another run built it while we waited
  echo "$out"
  exit 0
fi

# The private apt configuration: Debian's archives of the system's own lists,
# as deb-src, with lists and downloads of its own. It is shared by every
# target, whose builds may run at once: its own lock guards it while it is
# written and while apt uses it.
apt_dir=$cache/cross/apt
exec 8>"$cache/cross/apt.lock"
flock 8
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
have() { compgen -G "$1" >/dev/null; } # does the pattern match a file?
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v RS= '/(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*\/debian(-security)?\/?(\n|$| )/ {
      gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[^\n]*/, "Types: deb-src"); print; print "" }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' "$f"
  done
} >"$apt_dir/sources.new"
[ -s "$apt_dir/sources.new" ] || { echo "cross: no Debian archive in /etc/apt's lists" >&2; exit 1; }
if grep -q '^Types:' "$apt_dir/sources.new"; then
  mv "$apt_dir/sources.new" "$apt_dir/sources.list.d/debian-src.sources"
  : >"$apt_dir/sources.list"
else
  mv "$apt_dir/sources.new" "$apt_dir/sources.list"
fi
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
export APT_CONFIG=$apt_dir/apt.conf
flock -u 8

# Downloaded sources are kept: a recipe change rebuilds without the network.
fetch() { # src ver; sets dir
  dir=$cache/sources/$1_$2
  flock 8
  if [ ! -f "$dir/.complete" ]; then
    if [ -z "${apt_updated:-}" ]; then
      echo "cross: reading Debian's source lists" >&2
      apt-get update -q >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
      apt_updated=1
    fi
    # The installed version first; should the archive have moved on past it
    # (a security update not installed here), the other revisions of the same
    # upstream version, newest first. versions.txt names the one built.
    local upstream=${2%-*} want
    for want in "$2" $(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' |
                         while read -r v; do [ "${v%-*}" = "$upstream" ] && echo "$v"; done |
                         sort -V -r); do
      rm -rf "$dir" && mkdir -p "$dir"
      (cd "$dir" && apt-get source -q --download-only "$1=$want") >"$dir/fetch.log" 2>&1 && break
      # Some mirrors lack a file or two (a signature, the Debian part): the
      # upstream source is enough, with the Debian part where there is one.
      if have "$dir/*.dsc" && have "$dir/*.orig.tar.*"; then
        echo "cross: $1 $want: the archive lacks some of its files; building from the rest" >&2
        break
      fi
      want=""
    done
    if [ -z "$want" ]; then
      cat "$dir/fetch.log" >&2
      echo "cross: cannot fetch $1 $upstream from Debian's archive" >&2
      exit 1
    fi
    [ "$want" = "$2" ] || echo "cross: $1 $2 is not in the archive; building $want" >&2
    echo "$1=$want" >"$dir/fetched"
    touch "$dir/.complete"
  fi
  flock -u 8
}

unpack() { # dir dest
  dpkg-source -x "$1"/*.dsc "$2" && return 0
  # A source with files missing: its upstream tarball, then its Debian part and
  # patches where the archive had them.
  rm -rf "$2" && mkdir -p "$2"
  local orig patch
  orig=$(ls "$1"/*.orig.tar.* | grep -v -e '\.asc$' -e '\.orig-' | head -n 1)
  tar -xf "$orig" -C "$2" --strip-components=1
  if have "$1/*.debian.tar.*"; then
    tar -xf "$(ls "$1"/*.debian.tar.*)" -C "$2"
    if [ -f "$2/debian/patches/series" ]; then
      sed -e 's/#.*//' -e '/^\s*$/d' "$2/debian/patches/series" | while read -r patch _; do
        patch -d "$2" -p1 -s <"$2/debian/patches/$patch"
      done
    fi
  fi
}

# Installed in place: pkg-config files and the like keep the prefix they were
# built with. .complete marks a finished build.
work=$(mktemp -d "$cache/cross/work-$target.XXXXXX")
trap 'rm -rf "$work"' EXIT
PREFIX=$out
rm -rf "$PREFIX" && mkdir -p "$PREFIX"
export PREFIX
if declare -F recipe_env >/dev/null; then recipe_env; fi

for entry in "${versions[@]}"; do
  src=${entry%%=*} ver=${entry#*=}
  fetch "$src" "$ver"
  LOG=$work/$src.log SRC_VERSION=$ver
  export LOG SRC_VERSION
  unpack "$dir" "$work/src-$src" >"$LOG" 2>&1 ||
    { cat "$LOG" >&2; echo "cross: cannot unpack $src" >&2; exit 1; }
  echo "cross: building $src $ver for $target" >&2
  start=$SECONDS
  # Not under "if" or "&&": a recipe's failing step must stop it (set -e).
  set +e
  (set -e; cd "$work/src-$src"; "build_${src//[-.]/_}") >>"$LOG" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    tail -n 40 "$LOG" >&2
    echo "cross: $src failed for $target; whole log above in part, kept at $cache/cross/$target-$src.log" >&2
    cp "$LOG" "$cache/cross/$target-$src.log"
    exit 1
  fi
  echo "cross: $src built in $((SECONDS - start)) s" >&2
  # Each package's licence texts travel with the build.
  mkdir -p "$PREFIX/licenses/$src"
  if [ -f "$work/src-$src/debian/copyright" ]; then
    cp "$work/src-$src/debian/copyright" "$PREFIX/licenses/$src/copyright"
  fi
  find "$work/src-$src" -maxdepth 1 -type f \( -iname 'COPYING*' -o -iname 'LICENSE*' \) \
    -exec cp {} "$PREFIX/licenses/$src/" \;
done

for entry in "${versions[@]}"; do
  cat "$cache/sources/${entry%%=*}_${entry#*=}/fetched" 2>/dev/null || echo "$entry"
done >"$PREFIX/versions.txt"
touch "$PREFIX/.complete"
touch "$PREFIX/.used"
# Builds of this target unused for a week (other versions, older recipes) go.
find "$cache/cross" -mindepth 2 -maxdepth 2 -path "$cache/cross/$target-*/.used" -mtime +7 |
  while read -r used; do rm -rf "$(dirname "$used")"; done
echo "$out"
