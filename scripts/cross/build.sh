#!/usr/bin/env bash
# Cross-builds the game's libraries for a foreign target from Debian's own
# source packages, and prints the folder they were installed to.
#
#   scripts/cross/build.sh TARGET      (TARGET: a recipe scripts/cross/TARGET.sh)
#
# A recipe sets PACKAGES, the source packages in build order, each as
# "source=binary": the version fetched is the source version of the installed
# binary package, so the foreign build uses the same library versions as the
# native one and the cache key is known without asking the network. For each
# source package it defines build_<source> (dashes as underscores), run inside
# the unpacked source with PREFIX and JOBS set, its output going to a log. It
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
# as deb-src, with lists and downloads of its own.
apt_dir=$cache/cross/apt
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

# Downloaded sources are kept: a recipe change rebuilds without the network.
fetch() { # src ver; sets dir
  dir=$cache/sources/$1_$2
  if [ ! -f "$dir/.complete" ]; then
    if [ -z "${apt_updated:-}" ]; then
      echo "cross: reading Debian's source lists" >&2
      apt-get update -q >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
      apt_updated=1
    fi
    rm -rf "$dir" && mkdir -p "$dir"
    if ! (cd "$dir" && apt-get source -q --download-only "$1=$2") >"$dir/fetch.log" 2>&1; then
      # Some mirrors lack a package's Debian part; its upstream source is enough.
      if have "$dir/*.dsc" && have "$dir/*.orig.tar.*" && ! have "$dir/*.debian.tar.*"; then
        echo "cross: $1 $2: the archive serves no Debian part, building its upstream source" >&2
      else
        cat "$dir/fetch.log" >&2
        echo "cross: cannot fetch $1 $2" >&2
        exit 1
      fi
    fi
    touch "$dir/.complete"
  fi
}

unpack() { # dir dest
  if have "$1/*.debian.tar.*" || have "$1/*.diff.gz" || ! have "$1/*.orig.tar.*"; then
    dpkg-source -x "$1"/*.dsc "$2"
  else
    mkdir -p "$2"
    local orig
    orig=$(ls "$1"/*.orig.tar.* | grep -v '\.asc$' | head -n 1)
    tar -xf "$orig" -C "$2" --strip-components=1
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
  LOG=$work/$src.log
  export LOG
  unpack "$dir" "$work/src-$src" >"$LOG" 2>&1 ||
    { cat "$LOG" >&2; echo "cross: cannot unpack $src" >&2; exit 1; }
  echo "cross: building $src $ver for $target" >&2
  start=$SECONDS
  if ! (cd "$work/src-$src" && "build_${src//-/_}") >>"$LOG" 2>&1; then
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

printf '%s\n' "${versions[@]}" >"$PREFIX/versions.txt"
touch "$PREFIX/.complete"
# Older builds of this target are of no further use.
for old in "$cache/cross/$target"-*; do
  [ "$old" = "$out" ] || [ ! -f "$old/.complete" ] || rm -rf "$old"
done
echo "$out"
