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
# CI builds with warnings as errors: every configuring says which, so that a
# folder configured for CI builds without -Werror again outside it.
WERROR     = -DDUALREFLEX_WERROR=$(if $(filter true,$(CI)),ON,OFF)
# More -D options for every tree, as given on make's command line.
CMAKE_OPTIONS ?=

# $(call configure,PRESET,FOLDER,OPTIONS): the folder configured (again) by the
# preset of CMakePresets.json, in FOLDER in place of the preset's own (the
# same unless a *_BUILD variable moves it), with OPTIONS beside the preset's.
# The preset sets each of its options every time, so one given once on the
# command line does not outlive the run that gave it.
configure = cmake --preset $(1) -B $(2) $(WERROR) $(3) $(CMAKE_OPTIONS) > /dev/null

# configure-build: the build folder configured by the normal preset.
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
	$(call configure,normal,$(BUILD))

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
	$(call configure,asan,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests once more with ThreadSanitizer: the tone thread, the sound
# library's opener, the key and bell paths.
test-tsan: deps
	$(call configure,tsan,$(TSAN_BUILD))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target dualreflex_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS) -L unit

# The software extended type that machines without an x87 build, forced
# here; its batch output is compared with the hardware type's.
test-soft: build
	$(call configure,soft,$(SOFT_BUILD),-DDUALREFLEX_REFERENCE_PROGRAM=$(abspath $(BUILD))/dualreflex)
	cmake --build $(SOFT_BUILD) -j $(JOBS)
	cd $(SOFT_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer harnesses of fuzz/, built with clang in $(FUZZ_BUILD)/. `make
# fuzz` runs them all at once for FUZZ_SECONDS (FUZZER=NAME for some of
# them); `make test-fuzz` runs each for 15 s; each with its dictionary
# fuzz/NAME.dict and inputs up to 16384 bytes. Either fails on a crash, a
# sanitizer report, a leak or a timeout, the input kept in
# $(FUZZ_BUILD)/artifacts/. The corpus they gather stays in
# $(FUZZ_BUILD)/corpus/ until `make fuzz-merge` takes the inputs that reach
# new code into fuzz/corpus/. `make fuzz-coverage` reports the line coverage
# that each corpus gives of its parser (fuzzers built for llvm-cov in
# $(FUZZ_COVERAGE_BUILD)/).
FUZZ_BUILD   ?= build-fuzz
FUZZ_COVERAGE_BUILD ?= build-fuzz-coverage
FUZZERS      = batch options number utf8 keys sweep driver chart web atomic_file
FUZZER       ?= $(FUZZERS)
FUZZ_SECONDS ?= 60

.PHONY: fuzzers fuzz test-fuzz fuzz-merge fuzz-coverage clean-fuzz

fuzzers:
	@./scripts/install-deps.sh fuzz
	$(call configure,fuzz,$(FUZZ_BUILD))
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzzers
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZER)

test-fuzz: fuzzers
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) 15 $(FUZZERS)

fuzz-merge: fuzzers
	./scripts/fuzz-merge.sh $(FUZZ_BUILD) $(FUZZER)

fuzz-coverage:
	@./scripts/install-deps.sh fuzz
	$(call configure,fuzz-coverage,$(FUZZ_COVERAGE_BUILD))
	cmake --build $(FUZZ_COVERAGE_BUILD) -j $(JOBS)
	./scripts/fuzz-coverage.sh $(FUZZ_COVERAGE_BUILD) $(FUZZ_BUILD) $(FUZZER)

clean: clean-fuzz
clean-fuzz:
	rm -rf $(FUZZ_BUILD) $(FUZZ_COVERAGE_BUILD)

# build-arm64/dualreflex for 64-bit ARM Linux, cross-built with Debian's
# g++-aarch64-linux-gnu; scripts/run-arm64 runs it here under qemu.
arm64:
	@./scripts/install-deps.sh arm64
	$(call configure,arm64,$(ARM64_BUILD),-DDUALREFLEX_REFERENCE_PROGRAM=$(abspath $(BUILD))/dualreflex)
	cmake --build $(ARM64_BUILD) -j $(JOBS)

# The arm64 unit and command-line tests under qemu, and the same batch output
# as the x86-64 build's.
test-arm64: build arm64
	cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(unit|cli)$$'

web:
	@./scripts/install-deps.sh web
	$(WEB_ENV) emcmake $(call configure,web,$(WEB_CMAKE_BUILD),-DDUALREFLEX_WEB_SITE=$(abspath $(WEB_BUILD)))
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
	./bench/align_cli_bench.sh $(BUILD)/dualreflex
	cc -O2 -o $(BUILD)/response_eval bench/response_eval.c -lm
	./bench/response_vs_c.py $(BUILD)/dualreflex $(BUILD)/response_eval $(if $(BASELINE),--baseline $(BASELINE))
	$(call configure,normal,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target response_bench align_bench
	./$(BUILD)/response_bench
	./$(BUILD)/align_bench

# Without the tests: neither GoogleTest nor GMP is needed. The installed
# program is the user's build, not CI's check, so warnings stay warnings: at
# -O3 g++ 12 reports string concatenations as overlapping copies (-Wrestrict,
# GCC bug 105651), which they are not.
install:
	@./scripts/install-deps.sh build
	$(call configure,install,$(INSTALL_BUILD),-DDUALREFLEX_WERROR=OFF)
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

# Headless Chromium and the npm packages that drive it, as the web tests have them.
bench-web: web
	@./scripts/install-deps.sh browser
	node bench/web_bench.mjs $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(SOFT_BUILD) $(ARM64_BUILD) $(INSTALL_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD)
