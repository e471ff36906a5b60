# Two commands for a newcomer: `make run` and `make check`.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps deps-test build run check bench clean

all: build

deps:
	@scripts/deps.sh build

deps-test:
	@scripts/deps.sh build test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Exports the bundled sample model.
run: build
	./$(BUILD)/ase-export samples/sample.json -o $(BUILD)/sample.ase
	@echo "Wrote $(BUILD)/sample.ase"

# The whole test suite.
check: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Export speed against its peers, measured in one run (takes a few minutes;
# writes some gigabytes under $(BUILD)/bench-output and removes them again).
bench:
	@scripts/deps.sh build test bench import
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target ase-bench
	./$(BUILD)/ase-bench --out-dir $(BUILD)/bench-output

clean:
	rm -rf $(BUILD)
