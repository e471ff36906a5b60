# Two commands for a newcomer: `make run` and `make check`.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

# The second pass of the tests: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report, plus the fuzzers.
SANITIZE_BUILD := build-asan
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:exitcode=66 UBSAN_OPTIONS=print_stacktrace=1:exitcode=66 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/hardening/lsan.supp:print_suppressions=0
# Seconds each fuzzer runs in `make fuzz`.
FUZZ_SECONDS ?= 120
# Compiler warnings stop the build in `make check` (and so in CI). The
# setting is passed to CMake only when given (`make check`, or
# `make ASE_WERROR=OFF ...`): otherwise each build folder keeps the one its
# cache holds, so that no target builds another's objects again. A folder
# first configured by any other target has it off.
ASE_WERROR ?=
check: ASE_WERROR := ON
WERROR_ARG = $(if $(ASE_WERROR),-DASE_WERROR=$(ASE_WERROR))

.PHONY: all help deps deps-test configure build run check sanitize-build sanitize fuzz bench clean \
  dll win32 win-command deps-windows deps-lint deps-package install package package-files format \
  format-check

## The command, its tests, the fuzzers and the benchmark in build.
all: build

## What each target does.
help:
	@awk '/^## / { text = substr($$0, 4); next } \
	  text && /^[a-z0-9-]+:/ { sub(/:.*/, ""); printf "  make %-14s %s\n", $$0, text } \
	  { text = "" }' $(firstword $(MAKEFILE_LIST))

deps:
	@scripts/deps.sh build import collision simplify preview

deps-test:
	@scripts/deps.sh build import collision simplify preview test fuzz package msi format

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_ARG)

## Builds everything of the Linux build in build.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

## Builds ase-export alone and exports the bundled sample model with it.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ase-export
	$(BUILD)/ase-export samples/sample.json -o $(BUILD)/sample.ase
	@echo "Wrote $(BUILD)/sample.ase"

# ase-export, its manual page and the README under $(PREFIX), below
# $(DESTDIR) when that is set.
PREFIX ?= /usr/local

## Installs ase-export under PREFIX (below DESTDIR when set).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of ase-export in $(BUILD)/packages, the plug-in's zip in
# $(WIN32_BUILD)/packages and the Windows command's zip and installer (.msi,
# built with msitools' wixl) in $(WIN64_BUILD)/packages, all made by CPack.
## The Debian package, the plug-in's zip and the Windows command's zip and .msi.
package: deps-package build win32 win-command
	$(MAKE) --no-print-directory package-files

# Packages the builds there are (the zips only where the cross builds exist).
## Packages what is built already, without building it.
package-files:
	cmake --build $(BUILD) -j $(JOBS) --target package
	@if [ -f $(WIN32_BUILD)/CMakeCache.txt ]; then \
	  cmake --build $(WIN32_BUILD) -j $(JOBS) --target package; fi
	@if [ -f $(WIN64_BUILD)/CMakeCache.txt ]; then \
	  cmake --build $(WIN64_BUILD) -j $(JOBS) --target package; fi

deps-package:
	@scripts/deps.sh package msi

# The whole test suite, then again under the sanitizers. The plug-in module's
# tests and those of the Windows command run under Wine; where the cross
# compilers or Wine cannot be installed they report themselves skipped (but
# not for want of a module or program built here), and so do the tests of
# the plug-in's zip. The packages are made first, since their tests check
# them (and fail, not skip, without them).
## Builds everything, runs every test, then again under the sanitizers.
check: deps-test build deps-windows deps-lint
	@if command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory win32 ASE_WERROR=$(ASE_WERROR); fi
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory win-command ASE_WERROR=$(ASE_WERROR); fi
	$(MAKE) --no-print-directory package-files
	$(if $(shell command -v i686-w64-mingw32-g++),ASE_REQUIRE_MODULE=1) ASE_REQUIRE_PACKAGES=1 \
	$(if $(shell command -v x86_64-w64-mingw32-g++-posix),ASE_REQUIRE_WIN64=1) \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize ASE_WERROR=$(ASE_WERROR)

## Builds in build-asan with clang and the sanitizers, the fuzzers too.
sanitize-build: deps-test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS) -fsanitize=fuzzer-no-link" -DASE_FUZZERS=ON \
	  -DASE_DEBIAN_BUILD_FLAGS=OFF $(WERROR_ARG)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The plug-in module's tests run the cross-built module under Wine, which no
# sanitizer reaches, the packages are made from the first build, and the
# minimal build's test builds without the sanitizers: those tests run in the
# first pass only.
## Runs the tests in the sanitizer build.
sanitize: sanitize-build
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) \
	  -E '^(windows|win64|package|build)\.'


# Each fuzzer for FUZZ_SECONDS; prints the executions of each.
## Runs each fuzzer for FUZZ_SECONDS seconds (120 unless given).
fuzz: sanitize-build
	$(SANITIZE_ENV) fuzz/fuzz-all.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS)

# The Windows plug-in module: $(WIN32_BUILD)/msASEKWExporter.dll, cross-built
# with mingw-w64, beside the Windows programs of its tests.
WIN32_BUILD := $(BUILD)/win32

## The plug-in module, build/win32/msASEKWExporter.dll, and its tests' programs.
dll: win32
	@echo "Built $(WIN32_BUILD)/msASEKWExporter.dll"

win32:
	@scripts/deps.sh dll
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR_ARG)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

# ase-export.exe for 64-bit Windows: its libraries cross-built from Debian's
# source packages into $(WIN64_DEPS) (once per version), then the command in
# $(WIN64_BUILD).
WIN64_BUILD := $(BUILD)/win64
WIN64_DEPS := $(BUILD)/win64-deps

## ase-export.exe for 64-bit Windows in build/win64.
win-command:
	@scripts/deps.sh win64
	JOBS=$(JOBS) scripts/win64-deps.sh $(WIN64_DEPS)
	cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DASE_WIN64_DEPS=$(CURDIR)/$(WIN64_DEPS)/prefix \
	  $(WERROR_ARG)
	cmake --build $(WIN64_BUILD) -j $(JOBS)

# Elsewhere a missing tool only skips those tests; in CI they must run.
deps-windows:
	@scripts/deps.sh dll wine win64 wine64 || { [ "$${CI:-}" != true ] || exit 1; \
	  echo "make: the Windows plug-in's tests will be skipped"; }

# lintian, Debian's package checker, for the test of the package; elsewhere
# than in CI that test is skipped when lintian cannot be installed.
deps-lint:
	@scripts/deps.sh lint || { [ "$${CI:-}" != true ] || exit 1; \
	  echo "make: the lintian test of the Debian package will be skipped"; }

# Export speed against its peers, on Linux and, under Wine, the plug-in
# module on the same model, in one run (takes some minutes; the files go to
# /dev/shm, or to $(BUILD)/bench-output without it, and are removed again).
# Where the Windows command is built (make win-command) and 64-bit Wine is
# installed, it is timed too, with a Wine prefix of its own.
# It is configured in the build's own tree and needs what the build needs.
## Measures the export's speed against its peers (some minutes).
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target ase-bench
	@if scripts/deps.sh dll wine; then \
	  windowsCommand=; \
	  if [ -f $(WIN64_BUILD)/ase-export.exe ] && \
	     { [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1; }; then \
	    windowsCommand="--windows-command $(WIN64_BUILD)/ase-export.exe \
	      --wine64-prefix $(BUILD)/bench-wineprefix64"; \
	  fi; \
	  $(MAKE) --no-print-directory win32 && \
	  scripts/with-wine.sh $(BUILD)/bench-wineprefix $(BUILD)/ase-bench \
	    --out-dir $(BUILD)/bench-output --windows $(WIN32_BUILD) $$windowsCommand; \
	else \
	  echo "make: without the cross compiler and Wine, the Linux half alone"; \
	  $(BUILD)/ase-bench --out-dir $(BUILD)/bench-output; \
	fi

## Formats every C and C++ file of the tree with clang-format (.clang-format).
format:
	@scripts/deps.sh format
	git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format -i

## Lists the files that `make format` would change, and fails if there are any.
format-check:
	@scripts/deps.sh format
	@git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

## Removes build and build-asan, the cross builds within.
clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
