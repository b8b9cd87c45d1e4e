# Recipe of scripts/cross/build.sh: the platform libraries for 64-bit Windows
# with Debian's mingw-w64, static, so the game's executables need no DLLs.
# Decoders are the libraries' own built-in ones (stb_image, dr_mp3, ...): no
# further libraries to cross-build, nothing loaded at run time.
PACKAGES=(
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

mingw_cmake() { # extra cmake arguments...
  cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${RECIPE_FILES[0]}" -DVX_CROSS_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

build_libsdl2() {
  mingw_cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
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
}

build_freetype() {
  mingw_cmake -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2_image() {
  mingw_cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF
}

build_libsdl2_mixer() {
  mingw_cmake -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=STB
}

build_libsdl2_ttf() {
  mingw_cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
}
