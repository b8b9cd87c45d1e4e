# Recipe of scripts/cross/build.sh: the platform libraries as static
# WebAssembly libraries, built with Debian's emscripten. SDL's libraries use
# their built-in decoders (stb_image, dr_mp3); the game's own loaders read
# PNG with libpng and MP3 with mpg123. Nothing comes from emcc's own ports,
# which it would download.
PACKAGES=(
  zlib=zlib1g-dev
  libpng1.6=libpng-dev
  mpg123=libmpg123-dev
  libsdl2=libsdl2-dev
  freetype=libfreetype-dev
  libsdl2-image=libsdl2-image-dev
  libsdl2-mixer=libsdl2-mixer-dev
  libsdl2-ttf=libsdl2-ttf-dev
)

recipe_check() {
  local tool
  for tool in emcmake emcc cmake ninja node; do
    command -v "$tool" >/dev/null || { echo "cross: emscripten needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
  done
}

recipe_env() {
  # emcc's own scripts need Debian's node modules when node is not Debian's.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# Everything static and found in PREFIX only: emscripten's toolchain file
# keeps find_package inside its sysroot unless PREFIX is a root too.
em_cmake() {
  emcmake cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

# zlib's own build files want the Windows resources Debian leaves out.
build_zlib() {
  emconfigure ./configure --static --prefix="$PREFIX"
  emmake make -j "$JOBS" libz.a
  make install
}

build_libpng1_6() {
  em_cmake -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$PREFIX"
}

# The library alone, with the portable decoder (no assembly in WebAssembly).
build_mpg123() {
  emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$PREFIX" --disable-shared \
    --enable-static --disable-components --enable-libmpg123 --disable-modules \
    --with-audio=dummy --with-cpu=generic_fpu --disable-network
  emmake make -j "$JOBS"
  make install
}

# No threads: the page runs without cross-origin isolation, where wasm has none.
build_libsdl2() {
  em_cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

# With the zlib above, not its own copy, whose symbols would clash with it.
build_freetype() {
  em_cmake -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2_image() {
  em_cmake -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
}

build_libsdl2_mixer() {
  em_cmake -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
}

build_libsdl2_ttf() {
  em_cmake -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}
