# make          - builds the program (build/ombrev)
# make run      - builds the program and starts it in the catalogue folder
#                 (default ${XDG_DATA_HOME:-~/.local/share}/ombrev, made on
#                 first use with sample archives; CATALOGUE=/some/folder to
#                 choose another)
# make test     - builds everything and passes every test, plainly and under
#                 AddressSanitizer and UndefinedBehaviorSanitizer
# make install  - installs under PREFIX (default /usr/local); DESTDIR honoured
# make deb      - builds the Debian package in build-deb/
# make check-deb            - builds the package and checks its contents
# make cross-arm64-test     - cross-builds for arm64 and runs the unit tests
#                             under qemu
# make windows-test         - cross-builds for 64-bit Windows (mingw-w64) and
#                             runs the tests of that build under wine
# make tsan-test            - the engine's unit tests (the search's two threads) under
#                             ThreadSanitizer
# make clang-build          - builds everything with clang, warnings as errors
# make fuzz                 - builds the libFuzzer targets (clang) and runs
#                             each for a minute
SHELL := bash
.SHELLFLAGS := -o pipefail -c
.DEFAULT_GOAL := build

CATALOGUE ?=
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc)

# The dependency installation runs again only when its script changes.
DEPS_STAMP := build/.deps-installed
$(DEPS_STAMP): scripts/install-deps.sh
	@bash scripts/install-deps.sh
	@mkdir -p build && touch $@
.PHONY: deps
deps: $(DEPS_STAMP)

# $(call configure_and_build,FOLDER,CMAKE OPTIONS): only errors and warnings
# are printed.
configure_and_build = cmake -S . -B $(1) -G Ninja -DOMBREV_WERROR=ON $(2) >/dev/null && \
	cmake --build $(1) -j $(JOBS) -- --quiet | { grep -v '^ninja: no work to do\.$$' || true; }

.PHONY: build
build: $(DEPS_STAMP)
	@$(call configure_and_build,build,)

.PHONY: run
run: build
	@bash scripts/run.sh "$(CURDIR)/build/ombrev" "$(CATALOGUE)"

.PHONY: test
test: build
	@cd build && ctest --output-on-failure -j $(JOBS)
	@$(call configure_and_build,build-sanitize,-DOMBREV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

.PHONY: install
install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# The package's program is built as the tested one is (-O2), then stripped.
.PHONY: deb
deb: $(DEPS_STAMP)
	@$(call configure_and_build,build-deb,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DOMBREV_DEB=ON -DBUILD_TESTING=OFF)
	@cd build-deb && rm -f ./*.deb && { cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }; } && ls "$(CURDIR)"/build-deb/*.deb

.PHONY: check-deb
check-deb: deb
	@bash scripts/check-deb.sh build-deb/*.deb

.PHONY: cross-arm64-test
cross-arm64-test:
	@bash scripts/install-deps.sh cross
	@$(call configure_and_build,build-arm64,-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake -DOMBREV_TESTS_ONLY=ON -DOMBREV_GTEST_SOURCE=/usr/src/googletest)
	@cd build-arm64 && ctest --output-on-failure -j $(JOBS)

# The Windows build's tests under wine. The wine prefix (the Windows folders
# wine makes on first use, some seconds) is kept in build-windows/, and the
# wine server of that prefix is waited for, so nothing is left running.
WINE_ENV := WINEPREFIX="$(CURDIR)/build-windows/wine" WINEDEBUG=-all
.PHONY: windows-test
windows-test:
	@bash scripts/install-deps.sh windows
	@bash scripts/install-deps.sh wine
	@$(call configure_and_build,build-windows,-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake)
	@cd build-windows && $(WINE_ENV) ctest --output-on-failure -j $(JOBS); status=$$?; \
		$(WINE_ENV) /usr/lib/wine/wineserver64 -w; exit $$status

# The engine's tests (label engine: the scan, the search run and the thread
# that scans ahead) under ThreadSanitizer, optimised, as they are meant to
# run. Each test runs in a process of its own (ctest), so a test that forks
# does so from a single thread.
TSAN_LABEL := engine
.PHONY: tsan-test
tsan-test: $(DEPS_STAMP)
	@cmake -S . -B build-tsan -G Ninja -DOMBREV_WERROR=ON -DOMBREV_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target ombrev_engine_tests -- --quiet
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --timeout 300 -j $(JOBS) -L '^$(TSAN_LABEL)$$'

.PHONY: clang-build
clang-build: $(DEPS_STAMP)
	@$(call configure_and_build,build-clang,-DCMAKE_CXX_COMPILER=clang++)

.PHONY: fuzz
fuzz:
	@bash scripts/fuzz.sh 60
