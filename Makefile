# make          - builds the program alone (build/ombrev), showing its
#                 progress; installs the compiler, CMake, Ninja and the
#                 ncurses, libmount and libblkid headers when missing
# make run      - builds the program and starts it as an installed one
#                 starts: its catalogue folder is $OMBREV_CATALOGUE, else
#                 ${XDG_DATA_HOME:-~/.local/share}/ombrev, which its first
#                 start makes with the source tree's sample archives;
#                 CATALOGUE=/some/folder chooses another
# make test     - installs what the tests need, builds everything and passes
#                 every test, plainly (g++) and under AddressSanitizer and
#                 UndefinedBehaviorSanitizer (clang++)
# make install  - builds for PREFIX (default /usr/local) and installs there,
#                 stripped; DESTDIR honoured
# make deb      - builds the Debian package in build-deb/ (hardened with
#                 dpkg-buildflags, the same bytes on every build)
# make check-deb            - builds the package and checks it: contents,
#                             lintian, the program run from it, a second
#                             build that must be identical
# make cross-arm64-test     - cross-builds for arm64 and runs the unit tests
#                             under qemu
# make windows              - cross-builds the program for 64-bit Windows
#                             (mingw-w64): build-windows/ombrev.exe
# make windows-test         - cross-builds for 64-bit Windows and runs the
#                             tests of that build under wine, and its command
#                             line beside the Linux program's
# make windows-zip          - build-windows/ombrev-windows.zip: ombrev.exe,
#                             its README for Windows users, the PowerShell
#                             completion, the licence and the samples
# make tsan-test            - the engine's unit tests (the search's two
#                             threads) under ThreadSanitizer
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

# The packages of each group of scripts/install-deps.sh (build, package,
# test), installed again only when the script changes.
build/.deps-%: scripts/install-deps.sh
	@bash scripts/install-deps.sh $*
	@mkdir -p build && touch $@

# $(call configure,FOLDER,CMAKE OPTIONS): CMake's report is shown when the
# folder is set up anew; its warnings always.
configure = if [ -f $(1)/CMakeCache.txt ]; then cmake -S . -B $(1) -G Ninja -DOMBREV_WERROR=ON $(2) >/dev/null; \
	else cmake -S . -B $(1) -G Ninja -DOMBREV_WERROR=ON $(2); fi
# $(call build_in,FOLDER[,TARGET]): Ninja's progress and every warning.
build_in = cmake --build $(1) -j $(JOBS) $(if $(2),--target $(2))

# The program alone: no tests, no benchmarks.
.PHONY: build
build: build/.deps-build
	@$(call configure,build,-DBUILD_TESTING=OFF)
	@$(call build_in,build,ombrev)

.PHONY: run
run: build
	@bash scripts/run.sh "$(CURDIR)/build/ombrev" "$(CATALOGUE)"

.PHONY: test
test: build/.deps-test
	@$(call configure,build,-DBUILD_TESTING=ON)
	@$(call build_in,build)
	@cd build && ctest --output-on-failure -j $(JOBS)
	@# A folder of its own for clang: CMake forgets the options of a folder
	@# whose compiler changes.
	@$(call configure,build-sanitize-clang,-DOMBREV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++)
	@$(call build_in,build-sanitize-clang)
	@cd build-sanitize-clang && ctest --output-on-failure -j $(JOBS)

# The program looks for its sample archives under the prefix it was built
# for: the build is configured with PREFIX before it is installed.
.PHONY: install
install: build/.deps-build
	@$(call configure,build,-DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)")
	@$(call build_in,build,ombrev)
	@DESTDIR="$(DESTDIR)" cmake --install build --strip

.PHONY: deb
deb: build/.deps-package
	@bash scripts/build-deb.sh build-deb

.PHONY: check-deb
check-deb: deb
	@bash scripts/check-deb.sh build-deb/*.deb

.PHONY: cross-arm64-test
cross-arm64-test:
	@bash scripts/install-deps.sh cross
	@$(call configure,build-arm64,-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake -DOMBREV_TESTS_ONLY=ON -DOMBREV_GTEST_SOURCE=/usr/src/googletest)
	@$(call build_in,build-arm64)
	@cd build-arm64 && ctest --output-on-failure -j $(JOBS)

# The Windows program, statically linked (build-windows/ombrev.exe).
WINDOWS_OPTIONS := -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DOMBREV_GTEST_SOURCE=/usr/src/googletest
.PHONY: windows
windows:
	@bash scripts/install-deps.sh windows
	@$(call configure,build-windows,$(WINDOWS_OPTIONS))
	@$(call build_in,build-windows,ombrev)

# The Windows build's tests under wine, then its command line beside the
# Linux program's on the same files. The wine prefix (the Windows folders
# wine makes on first use, some seconds) is kept in build-windows/, and the
# wine server of that prefix is waited for, so nothing is left running.
WINE_ENV := WINEPREFIX="$(CURDIR)/build-windows/wine" WINEDEBUG=-all
.PHONY: windows-test
windows-test: build
	@bash scripts/install-deps.sh windows
	@bash scripts/install-deps.sh wine
	@$(call configure,build-windows,$(WINDOWS_OPTIONS))
	@$(call build_in,build-windows)
	@# The prefix is made once, before tests start wine side by side: two
	@# first starts at once race to make it.
	@[ -d build-windows/wine ] || { $(WINE_ENV) /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1; \
		$(WINE_ENV) /usr/lib/wine/wineserver64 -w; }
	@cd build-windows && $(WINE_ENV) ctest --output-on-failure -j $(JOBS) && \
		$(WINE_ENV) bash ../tests/windows/command_line_test.sh ombrev.exe ../build/ombrev; status=$$?; \
		$(WINE_ENV) /usr/lib/wine/wineserver64 -w; exit $$status

# A zip for Windows users: the program (stripped), their own README and the
# PowerShell completion (CR LF), the licence and the sample archives, in one
# folder.
.PHONY: windows-zip
windows-zip: windows
	@bash scripts/windows-zip.sh build-windows/ombrev.exe build-windows/ombrev-windows.zip
	@echo "build-windows/ombrev-windows.zip"

# The engine's tests (label engine: the scan, the search run and the thread
# that scans ahead) under ThreadSanitizer, optimised, as they are meant to
# run. Each test runs in a process of its own (ctest), so a test that forks
# does so from a single thread.
TSAN_LABEL := engine
.PHONY: tsan-test
tsan-test: build/.deps-test
	@$(call configure,build-tsan,-DOMBREV_TSAN=ON)
	@$(call build_in,build-tsan,ombrev_engine_tests)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --timeout 300 -j $(JOBS) -L '^$(TSAN_LABEL)$$'

.PHONY: clang-build
clang-build: build/.deps-test
	@$(call configure,build-clang,-DCMAKE_CXX_COMPILER=clang++)
	@$(call build_in,build-clang)

.PHONY: fuzz
fuzz: build/.deps-test
	@bash scripts/fuzz.sh 60
