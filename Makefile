# Quick start: `make run` builds and starts the program, `make test` builds
# and runs every test (a normal build, then ASan and UBSan, then the unit tests
# with TSan, then a build with the extended arithmetic done in software, then
# the web page in a browser, then the arm64 cross build under qemu where its
# toolchain is installed). `make web` builds the web page, `make serve`
# serves it.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
SOFT_BUILD ?= build-soft
ARM64_BUILD ?= build-arm64
INSTALL_BUILD ?= build-install
DEB_BUILD  ?= build-deb
# The web page goes to WEB_BUILD; Emscripten's CMake build lives beside it.
WEB_BUILD  ?= build-web
WEB_CMAKE_BUILD ?= build-web-cmake
SERVE_PORT ?= 8080
# Emscripten's tools need Debian's Node.js modules when Node.js is not Debian's own.
WEB_ENV    = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
# CI builds with warnings as errors.
CMAKE_OPTIONS ?= $(if $(filter true,$(CI)),-DDUALREFLEX_WERROR=ON)

# $(call configure,FOLDER,COMMAND) configures the build folder FOLDER with the
# CMake command line COMMAND: the first time, and afresh (a new cache, so an
# option left out is back at its default) whenever COMMAND differs from the
# one that configured it, kept in FOLDER/configured-with. So `make build
# CI=true` on a folder configured without CI builds with -Werror, as CI does.
configure = @set -e; stamp='$(1)/configured-with'; command='$(subst ','\'',$(strip $(2)))'; \
  if [ ! -f '$(1)/CMakeCache.txt' ] || [ "$$(cat "$$stamp" 2>/dev/null)" != "$$command" ]; then \
    fresh=; [ ! -f '$(1)/CMakeCache.txt' ] || fresh=--fresh; \
    echo "$$command$${fresh:+ $$fresh}"; rm -f "$$stamp"; \
    $(2) $$fresh; \
    printf '%s\n' "$$command" > "$$stamp"; \
  fi

# configure-build: the build folder configured, and configured again when its
# options change.
.PHONY: configure-build
.PHONY: all deps deps-build build run test test-fresh test-asan test-tsan test-soft test-web web serve arm64 test-arm64 bench bench-web install uninstall deb clean

all: build

# `make test` needs everything (browser, emulator, packaging tools); building
# and running the program needs only the compilers, the libraries and the
# unit tests' libraries.
deps:
	@./scripts/install-deps.sh

deps-build:
	@./scripts/install-deps.sh dev

# Configuring finds the unit tests' libraries too (GoogleTest, GMP), so even
# `make run`, which builds the program alone, installs them: `make test`
# then builds in the same folder.
configure-build: deps-build
	$(call configure,$(BUILD),cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS))

build: configure-build
	cmake --build $(BUILD) -j $(JOBS)

run: configure-build
	cmake --build $(BUILD) -j $(JOBS) --target dualreflex
	./$(BUILD)/dualreflex

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-soft
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-arm64-if-installed

# The arm64 tests where the cross toolchain is installed; skipped, saying so,
# where it is not, except in CI.
.PHONY: test-arm64-if-installed
test-arm64-if-installed:
	@if ./scripts/install-deps.sh arm64 --check; then \
	  $(MAKE) --no-print-directory test-arm64; \
	elif [ "$(CI)" = true ]; then \
	  echo "make test: CI without the arm64 cross toolchain (scripts/install-deps.sh arm64)" >&2; exit 1; \
	else \
	  echo "make test: arm64 tests skipped: no cross toolchain (scripts/install-deps.sh arm64 installs it)"; \
	fi

test-asan: deps
	$(call configure,$(ASAN_BUILD),cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDUALREFLEX_SANITIZE=ON $(CMAKE_OPTIONS))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests once more with ThreadSanitizer: the tone thread, the sound
# library's opener, the key and bell paths.
test-tsan: deps
	$(call configure,$(TSAN_BUILD),cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDUALREFLEX_TSAN=ON $(CMAKE_OPTIONS))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target dualreflex_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS) -L unit

# The software extended type that machines without an x87 build, forced
# here; its batch output is compared with the hardware type's.
test-soft: build
	$(call configure,$(SOFT_BUILD),cmake -S . -B $(SOFT_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDUALREFLEX_SOFT_EXTENDED=ON -DDUALREFLEX_REFERENCE_PROGRAM=$(abspath $(BUILD))/dualreflex $(CMAKE_OPTIONS))
	cmake --build $(SOFT_BUILD) -j $(JOBS)
	cd $(SOFT_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer harnesses of fuzz/, built with clang in $(FUZZ_BUILD)/. `make
# fuzz` runs them all at once for FUZZ_SECONDS (FUZZER=NAME for some of
# them); `make test-fuzz` runs each for 15 s. Either fails on a crash, a
# sanitizer report, a leak or a timeout, the input kept in
# $(FUZZ_BUILD)/artifacts/. The corpus they gather stays in $(FUZZ_BUILD)/corpus/.
FUZZ_BUILD   ?= build-fuzz
FUZZERS      = batch options number utf8 keys sweep driver
FUZZER       ?= $(FUZZERS)
FUZZ_SECONDS ?= 60

.PHONY: fuzzers fuzz test-fuzz clean-fuzz

fuzzers:
	@./scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDUALREFLEX_FUZZ=ON $(CMAKE_OPTIONS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzzers
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZER)

test-fuzz: fuzzers
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) 15 $(FUZZERS)

clean: clean-fuzz
clean-fuzz:
	rm -rf $(FUZZ_BUILD)

# build-arm64/dualreflex for 64-bit ARM Linux, cross-built with Debian's
# g++-aarch64-linux-gnu; scripts/run-arm64 runs it here under qemu.
arm64:
	@./scripts/install-deps.sh arm64
	$(call configure,$(ARM64_BUILD),cmake -S . -B $(ARM64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUALREFLEX_REFERENCE_PROGRAM=$(abspath $(BUILD))/dualreflex \
	  $(CMAKE_OPTIONS))
	cmake --build $(ARM64_BUILD) -j $(JOBS)

# The arm64 unit and command-line tests under qemu, and the same batch output
# as the x86-64 build's.
test-arm64: build arm64
	cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(unit|cli)$$'

web:
	@./scripts/install-deps.sh web
	$(call configure,$(WEB_CMAKE_BUILD),$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DDUALREFLEX_WEB_SITE=$(abspath $(WEB_BUILD)) $(CMAKE_OPTIONS))
	$(WEB_ENV) cmake --build $(WEB_CMAKE_BUILD) -j $(JOBS)

serve: web
	@echo "Serving $(WEB_BUILD)/ on http://127.0.0.1:$(SERVE_PORT)/ (Ctrl+C stops)"
	cd $(WEB_BUILD) && python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1

# The page in headless Chromium, checked against the terminal build: the
# program's sessions, the page around it (layout, phone, offline, reports),
# then the builder's panel against the terminal build's own output, and the
# workbench (updates, the worker, charts, kept designs, projects).
test-web: build web
	for session in web_session web_app web_panel web_workbench; do \
	  node tests/web/$$session.mjs $(WEB_BUILD) $(BUILD)/dualreflex; status=$$?; \
	  [ $$status -eq 0 ] || [ $$status -eq 77 ] || exit 1; \
	done

# The quick start and CI's install order on Debian 12 systems made from
# nothing by mmdebstrap (scripts/test-fresh.sh; root or sudo): `make run`
# shows the menu, `scripts/install-deps.sh arm64` then `make build` builds.
test-fresh:
	JOBS=$(JOBS) ./scripts/test-fresh.sh

bench: build
	@./scripts/install-deps.sh bench
	g++ -O2 -o $(BUILD)/bare_curses bench/bare_curses.cpp $$(pkg-config --cflags --libs ncursesw)
	./bench/terminal_bench.py $(BUILD)/dualreflex $(BUILD)/bare_curses
	./bench/batch_bench.sh $(BUILD)/dualreflex
	cmake -S . -B $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target response_bench
	./$(BUILD)/response_bench

# Without the tests: neither GoogleTest nor GMP is needed.
install:
	@./scripts/install-deps.sh build
	$(call configure,$(INSTALL_BUILD),cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	DESTDIR='$(DESTDIR)' cmake --install $(INSTALL_BUILD) --prefix '$(PREFIX)'
	mkdir -p $(INSTALL_BUILD)/manifests
	cp $(INSTALL_BUILD)/install_manifest.txt '$(MANIFEST)'

# Removes the files that `make install` with the same DESTDIR and PREFIX put
# there, as listed in its manifest (paths without DESTDIR); folders stay, as
# they may be shared.
MANIFEST = $(INSTALL_BUILD)/manifests/$(subst /,_,$(abspath $(DESTDIR)$(PREFIX))).txt
uninstall:
	@test -f '$(MANIFEST)' || { echo "make uninstall: nothing installed in '$(DESTDIR)$(PREFIX)' by make install" >&2; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  echo "rm -f $(DESTDIR)$$f"; rm -f -- '$(DESTDIR)'"$$f"; \
	done < '$(MANIFEST)'
	rm -f '$(MANIFEST)'

# build-deb/dualreflex_VERSION_ARCH.deb, checked by lintian; ARCH=arm64
# cross-builds the arm64 package (without its tests: make test-arm64).
deb:
	@./scripts/install-deps.sh deb $(ARCH)
	./scripts/build-deb.sh $(DEB_BUILD) $(ARCH)

bench-web: web
	node bench/web_bench.mjs $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(SOFT_BUILD) $(ARM64_BUILD) $(INSTALL_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD)
