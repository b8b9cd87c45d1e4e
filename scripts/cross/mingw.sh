# Recipe of scripts/cross/build.sh: the platform libraries for 64-bit Windows
# with Debian's mingw-w64, static, so the game's executables need no DLLs.
# SDL's libraries use their built-in decoders (stb_image, dr_mp3, ...); the
# game's own loaders read PNG with libpng and MP3 with mpg123.
PACKAGES=(
  zlib=zlib1g-dev
  libpng1.6=libpng-dev
  mpg123=libmpg123-dev
  libsdl2=libsdl2-dev
  libepoxy=libepoxy-dev
  freetype=libfreetype-dev
  libsdl2-image=libsdl2-image-dev
  libsdl2-mixer=libsdl2-mixer-dev
  libsdl2-ttf=libsdl2-ttf-dev
)
# The same toolchain file builds the game.
RECIPE_FILES=("$here/../../cmake/mingw-w64.cmake")

recipe_check() {
  local tool
  for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix cmake ninja meson; do
    command -v "$tool" >/dev/null || { echo "cross: mingw needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
  done
}

mingw_configure() { # extra cmake arguments...
  cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${RECIPE_FILES[0]}" -DVX_CROSS_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
}

mingw_cmake() { # extra cmake arguments...
  mingw_configure "$@"
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

# SDL2_image, _mixer and _ttf write a pkg-config file only when shared.
mingw_pc() { # name requires
  mkdir -p "$PREFIX/lib/pkgconfig"
  printf '%s\n' "prefix=$PREFIX" "Name: $1" "Description: $1 for mingw-w64, static" \
    "Version: ${SRC_VERSION%%+*}" "Requires: $2" "Libs: -L\${prefix}/lib -l$1" \
    "Cflags: -I\${prefix}/include/SDL2" >"$PREFIX/lib/pkgconfig/$1.pc"
}

build_libsdl2() {
  mingw_cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
}

# Debian's source lacks the DLL's resource file: the static library alone.
build_zlib() {
  mingw_configure
  cmake --build _build -j "$JOBS" --target zlibstatic
  install -D -m 644 _build/libzlibstatic.a "$PREFIX/lib/libz.a"
  install -D -m 644 -t "$PREFIX/include" zlib.h _build/zconf.h
  install -D -m 644 _build/zlib.pc "$PREFIX/lib/pkgconfig/zlib.pc"
}

build_libpng1_6() {
  mingw_cmake -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

build_mpg123() {
  ./configure --host=x86_64-w64-mingw32 --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-components --enable-libmpg123 --disable-modules --with-audio=dummy \
    CC=x86_64-w64-mingw32-gcc-posix
  make -j "$JOBS"
  make install
}

build_libepoxy() {
  cat >_cross.txt <<EOF
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  meson setup _build --cross-file _cross.txt --prefix "$PREFIX" --libdir lib \
    --buildtype release -Ddefault_library=static -Degl=no -Dglx=no -Dx11=false -Dtests=false
  ninja -C _build -j "$JOBS" install
  # Its Libs name opengl32 already; there is no gl.pc for Windows.
  sed -i '/^Requires.private: gl$/d' "$PREFIX/lib/pkgconfig/epoxy.pc"
}

build_freetype() {
  # Our zlib, not its built-in copy, which would clash with it at link time.
  mingw_cmake -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2_image() {
  mingw_cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF
  mingw_pc SDL2_image sdl2
}

build_libsdl2_mixer() {
  mingw_cmake -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=STB
  mingw_pc SDL2_mixer sdl2
}

build_libsdl2_ttf() {
  mingw_cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
  mingw_pc SDL2_ttf "sdl2 freetype2"
}
