# Shared by the install tests. stage_install BUILD DESTDIR PREFIX stages the
# game's component, as `make install` would, without touching the manifest
# of a real install.
stage_install() {
  DESTDIR="$2" cmake --install "$1" --component vortanix --prefix "$3" >/dev/null
}

fail() { echo "FAIL: $*" >&2; exit 1; }
