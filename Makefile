# The two commands of the README. Each installs what is missing, then builds.
EDITION ?= a
BUILD   ?= build
JOBS    ?= $(shell nproc)
# Warnings are errors in CI (CI=true, as .ci/run and most CI services set it).
WERROR  ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)

.PHONY: all deps deps-test configure configure-test build build-test play test assets bench \
        clean install uninstall package

all: build

# Building and playing need only the packages above the marker line of
# scripts/debian-packages.txt; the tests, benchmarks and the asset generator
# (BUILD_TESTING) need the rest as well.
deps:
	@scripts/deps.sh play

deps-test:
	@scripts/deps.sh test

configure: deps
	@cmake --preset default -DVX_WERROR=$(WERROR) -DBUILD_TESTING=OFF >/dev/null

configure-test: deps-test
	@cmake --preset default -DVX_WERROR=$(WERROR) -DBUILD_TESTING=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-test: configure-test
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/bin && ./stgame_$(EDITION)

test: build-test
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(PACKAGE_BUILD)
