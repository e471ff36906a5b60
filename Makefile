# Two commands for a newcomer: `make run` and `make check`.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps deps-test build run check clean dll win32 deps-windows

all: build

deps:
	@scripts/deps.sh build import preview

deps-test:
	@scripts/deps.sh build import preview test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Exports the bundled sample model.
run: build
	./$(BUILD)/ase-export samples/sample.json -o $(BUILD)/sample.ase
	@echo "Wrote $(BUILD)/sample.ase"

# The whole test suite. The plug-in module's tests run under Wine; where the
# cross compiler or Wine cannot be installed they report themselves skipped.
check: deps-test build deps-windows
	@if command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then $(MAKE) --no-print-directory win32; fi
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Windows plug-in module: $(WIN32_BUILD)/msASEKWExporter.dll, cross-built
# with mingw-w64, beside the Windows programs of its tests.
WIN32_BUILD := $(BUILD)/win32

dll: win32
	@echo "Built $(WIN32_BUILD)/msASEKWExporter.dll"

win32:
	@scripts/deps.sh dll
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(WIN32_BUILD) -j $(JOBS)

# Elsewhere a missing tool only skips those tests; in CI they must run.
deps-windows:
	@scripts/deps.sh dll wine || { [ "$${CI:-}" != true ] || exit 1; \
	  echo "make: the Windows plug-in's tests will be skipped"; }

clean:
	rm -rf $(BUILD)
