# The two commands of the README. Each installs what is missing, then builds.
EDITION ?= a
BUILD   ?= build
JOBS    ?= $(shell nproc)
# Warnings are errors in CI (CI=true, as .ci/run and most CI services set it).
WERROR  ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)

.PHONY: all deps deps-test configure configure-test build build-test play test check-build \
        sanitize fuzz assets bench clean install uninstall package windows web web-serve

all: build

# Building and playing need only the packages above the marker line of
# scripts/debian-packages.txt; the tests, benchmarks and the asset generator
# (BUILD_TESTING) need the rest as well.
deps:
	@scripts/deps.sh play

deps-test:
	@scripts/deps.sh test

# A build folder set up for the tests keeps them (make windows and make web
# build through here): turning them off would leave stale test programs
# behind for ctest to run.
configure: deps
	@cmake --preset default -DVX_WERROR=$(WERROR) \
	    $(if $(shell grep -s '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null

configure-test: deps-test
	@cmake --preset default -DVX_WERROR=$(WERROR) -DBUILD_TESTING=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-test: configure-test
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/bin && ./stgame_$(EDITION)

# The Windows zip, build-windows/VORTANIX-<version>-windows-x64.zip: the
# libraries cross-built from Debian's sources once (then cached), the game with
# mingw-w64, the font from the native build. Libraries of other versions are
# elsewhere in the cache: then it configures afresh.
define build_windows
	@prefix=$$(JOBS=$(JOBS) scripts/cross/build.sh mingw) && \
	  { grep -qxF "VX_CROSS_PREFIX:PATH=$$prefix" build-windows/CMakeCache.txt 2>/dev/null || \
	    rm -rf build-windows/CMakeCache.txt build-windows/CMakeFiles; } && \
	  cmake --preset windows -DVX_CROSS_PREFIX:PATH="$$prefix" -DVX_WERROR=$(WERROR) >/dev/null
	@cmake --build build-windows -j $(JOBS)
endef

windows: build deps-test
	$(build_windows)

# The Windows build is tested too, under Wine.
test: build-test
	$(build_windows)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitize

# A second compiler with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets as libFuzzer programs: clang, only the targets it needs.
CHECK_BUILD ?= build-check
CHECK_TARGETS = core_tests platform_tests stgame_trace fuzz_picture fuzz_sound fuzz_trace_input
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
check-build: deps-test
	@cmake -S . -B $(CHECK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_WERROR=$(WERROR) \
	  "-DCMAKE_C_FLAGS=$(SANITIZE)" "-DCMAKE_CXX_FLAGS=$(SANITIZE) -fsanitize=fuzzer-no-link" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE)" >/dev/null
	@cmake --build $(CHECK_BUILD) -j $(JOBS) --target $(CHECK_TARGETS)

sanitize: build-test check-build
	@bash tests/sanitize/run.sh $(BUILD) $(CHECK_BUILD)

# The fuzz targets in $(FUZZ_BUILD), linked against picture and sound decoders
# (SDL2_image and its format libraries, mpg123, SDL2, zlib) that
# scripts/cross/build.sh fuzz built with the same sanitizers and libFuzzer's
# coverage, once, then cached: fuzzing reaches into the decoders. All targets
# at once, each for FUZZ_SECONDS (default 10 minutes) in FUZZ_FORKS processes
# (default 1), growing a corpus in $(FUZZ_BUILD)/corpus from the seeds in the
# tree; crashers go to $(FUZZ_BUILD)/crashers (add them to tests/fuzz/corpus
# to keep them).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_FORKS ?= 1
fuzz: deps-test
	@prefix=$$(JOBS=$(JOBS) scripts/cross/build.sh fuzz) && \
	  { grep -qxF "CMAKE_PREFIX_PATH:PATH=$$prefix" $(FUZZ_BUILD)/CMakeCache.txt 2>/dev/null || \
	    rm -rf $(FUZZ_BUILD)/CMakeCache.txt $(FUZZ_BUILD)/CMakeFiles; } && \
	  cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_WERROR=$(WERROR) \
	    -DCMAKE_PREFIX_PATH:PATH="$$prefix" \
	    "-DCMAKE_C_FLAGS=$(SANITIZE)" "-DCMAKE_CXX_FLAGS=$(SANITIZE) -fsanitize=fuzzer-no-link" \
	    "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE)" >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_picture fuzz_sound fuzz_trace_input
	@FUZZ_FORKS=$(FUZZ_FORKS) bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The browser build: build-web/ is a static site of both editions, servable
# by any static file server; web-serve serves it on 127.0.0.1 for a try.
WEB_PORT ?= 8000
web: build deps-test
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/web.sh $(BUILD) build-emscripten build-web

web-serve: web
	@echo "VORTANIX in the browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	@python3 -m http.server --bind 127.0.0.1 --directory build-web $(WEB_PORT)

assets: build-test
	cmake --build $(BUILD) --target assets

bench: build-test
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Installs what `make` built, never building or writing into $(BUILD), so
# `make && sudo make install` leaves the build folder to its user. Honours
# PREFIX (default /usr/local; under your home folder the commands go to
# PREFIX/bin) and DESTDIR. Uninstall removes what the install under the same
# PREFIX and DESTDIR wrote, from the list kept with that install.
PREFIX ?= /usr/local
install:
	@cmake -DVX_BUILD=$(BUILD) -DVX_PREFIX=$(PREFIX) -P packaging/Install.cmake

uninstall:
	@cmake -DVX_PREFIX=$(PREFIX) $(if $(DATADIR),-DVX_DATA_DIR=$(DATADIR)) -P packaging/Uninstall.cmake

# The .deb, built in a folder of its own with Debian's hardening flags.
PACKAGE_BUILD ?= build-deb
package: deps
	@packaging/build-deb.sh $(PACKAGE_BUILD)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) build-windows build-emscripten build-web
