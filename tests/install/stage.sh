# Shared by the install tests. stage_install BUILD DESTDIR PREFIX installs the
# game as `make install` does (DESTDIR may be empty).
install_tests_src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stage_install() {
  DESTDIR="$2" cmake -DVX_BUILD="$1" -DVX_PREFIX="$3" \
    -P "$install_tests_src/packaging/Install.cmake" >/dev/null
}
stage_uninstall() {
  DESTDIR="$1" cmake -DVX_PREFIX="$2" -P "$install_tests_src/packaging/Uninstall.cmake" >/dev/null
}

fail() { echo "FAIL: $*" >&2; exit 1; }
