#!/usr/bin/env bash
# Builds the .deb in a folder of its own: the game alone (no tests), with the
# compiler and linker flags Debian builds its packages with (fortify, stack
# protector, relro, bindnow), stripped by CPack.
#   build-deb.sh OUT_DIR     -> OUT_DIR/vortanix_<version>_amd64.deb
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-deb.sh OUT_DIR}
command -v dpkg-buildflags >/dev/null || { echo "build-deb: dpkg-buildflags is missing (Debian's dpkg-dev)" >&2; exit 1; }
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
# The flags hold the source folder for -ffile-prefix-map; they are the same
# on every run, so a second run reuses the build.
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_STRIP="$src/packaging/deb-strip.sh" >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}"
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/vortanix_*_amd64.deb
