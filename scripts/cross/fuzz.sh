# Recipe of scripts/cross/build.sh: the picture and sound decoders the game
# calls (SDL2_image with libpng, libjpeg-turbo, libtiff and libwebp; mpg123;
# SDL2 itself, whose loaders read WAV and BMP; zlib under PNG and TIFF) built
# with clang, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage, for `make fuzz`: its targets then reach into the decoders instead
# of stopping at the system's uninstrumented libraries.
#
# Shared libraries with the system's sonames and a run path to PREFIX/lib: a
# fuzz target linked against them loads these in place of the system's, and
# the libraries it still takes from the system (SDL2_ttf, SDL2_mixer) bind to
# the same SDL. The sanitizer runtimes come from the executable.
PACKAGES=(
  zlib=zlib1g-dev
  libpng1.6=libpng-dev
  libjpeg-turbo=libjpeg62-turbo-dev
  libwebp=libwebp-dev
  tiff=libtiff6
  mpg123=libmpg123-dev
  libsdl2=libsdl2-dev
  libsdl2-image=libsdl2-image-dev
)

recipe_check() {
  local tool
  for tool in clang cmake ninja make pkg-config; do
    command -v "$tool" >/dev/null || { echo "cross: fuzz needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
  done
}

# UBSan stops at the first fault, as in the game's own sanitizer build: a
# fault inside a decoder is a crasher to look at, not a line in a log.
FUZZ_FLAGS="-O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined \
-fsanitize=fuzzer-no-link -fno-omit-frame-pointer"

recipe_env() {
  export CC=clang CXX=clang++
  export CFLAGS="$FUZZ_FLAGS" CXXFLAGS="$FUZZ_FLAGS" CPPFLAGS="-I$PREFIX/include"
  # No -z defs: the sanitizer symbols are the executable's.
  export LDFLAGS="-L$PREFIX/lib -Wl,-rpath,$PREFIX/lib"
  export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig PATH=$PREFIX/bin:$PATH
}

fuzz_cmake() { # extra cmake arguments...
  cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_INSTALL_RPATH="$PREFIX/lib" -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON \
    -DBUILD_SHARED_LIBS=ON "$@"
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

build_zlib() {
  ./configure --shared --prefix="$PREFIX"
  make -j "$JOBS" shared
  make install
}

build_libpng1_6() {
  fuzz_cmake -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$PREFIX"
}

# The C decoder, not the SIMD one: assembly is neither checked nor counted.
# Its own install rules take a relative library folder as one below the
# current folder.
build_libjpeg_turbo() {
  fuzz_cmake -DENABLE_STATIC=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib"
}

build_libwebp() {
  local tool
  local off=()
  for tool in ANIM_UTILS CWEBP DWEBP GIF2WEBP IMG2WEBP VWEBP WEBPINFO WEBPMUX EXTRAS; do
    off+=("-DWEBP_BUILD_$tool=OFF")
  done
  fuzz_cmake "${off[@]}"
}

# With the codecs built here (deflate, JPEG, WebP) and its own (LZW, PackBits,
# ...); not with those whose libraries this machine may or may not have.
build_tiff() {
  fuzz_cmake -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Dlibdeflate=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF \
    -DZLIB_ROOT="$PREFIX" -DJPEG_ROOT="$PREFIX"
}

# The portable decoder, for the same reason as libjpeg's.
build_mpg123() {
  ./configure --prefix="$PREFIX" --disable-static --enable-shared --disable-components \
    --enable-libmpg123 --disable-modules --with-audio=dummy --with-cpu=generic_fpu \
    --disable-network
  make -j "$JOBS"
  make install
}

# Its link check would add --no-undefined, which the sanitizer symbols fail.
build_libsdl2() {
  fuzz_cmake -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DHAVE_NO_UNDEFINED=OFF
}

# As Debian builds it: libpng and libjpeg, not stb_image; no AVIF or JPEG XL;
# the format libraries linked, not opened at run time. No --no-undefined.
build_libsdl2_image() {
  fuzz_cmake -DHAVE_WL_NO_UNDEFINED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=ON -DSDL2IMAGE_WEBP=ON
}
