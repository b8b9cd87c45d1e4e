#!/usr/bin/env bash
# The browser build: scripts/web.sh NATIVE_BUILD WEB_BUILD SITE. The platform
# libraries come from scripts/cross/build.sh emscripten (cached), the font
# from the native build (make builds it); the site (the page, each edition's
# .js and .wasm, the data package both load) is written to SITE, the node
# trace tool to WEB_BUILD/bin.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(realpath "${1:?usage: web.sh NATIVE_BUILD WEB_BUILD SITE}")
build=$(realpath -m "${2:?}") site=$(realpath -m "${3:?}")
# emcc's scripts need Debian's node modules, whichever node comes first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Warnings are errors in CI (CI=true), as in the native build; WERROR=ON|OFF
# says so for any run (make web passes its own).
case "${CI:-}" in true | 1 | yes) werror=${WERROR:-ON} ;; *) werror=${WERROR:-OFF} ;; esac
prefix=$("$here/cross/build.sh" emscripten)
mkdir -p "$build" "$site"
emcmake cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVX_WEB_PREFIX="$prefix" -DVX_HOST_BUILD="$native" -DVX_WEB_SITE="$site" \
  -DVX_WERROR="$werror" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "${JOBS:-$(nproc)}"
