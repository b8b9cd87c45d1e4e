# The two commands of the README. Each installs what is missing, then builds.
EDITION ?= a
BUILD   ?= build
JOBS    ?= $(shell nproc)
# Warnings are errors in CI (CI=true, as .ci/run and most CI services set it).
WERROR  ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)

.PHONY: all deps configure build play test assets bench clean install uninstall package

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake --preset default -DVX_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/bin && ./stgame_$(EDITION)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

assets: build
	cmake --build $(BUILD) --target assets

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Honours PREFIX (default /usr/local) and DESTDIR; uninstall removes what
# the last install listed, under the same DESTDIR.
install: build
	cmake --install $(BUILD) --prefix "$(or $(PREFIX),/usr/local)"

uninstall:
	cmake -DVX_MANIFEST=$(BUILD)/install_manifest.txt -P packaging/Uninstall.cmake

package: build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD)
