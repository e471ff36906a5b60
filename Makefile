# Two commands for a newcomer: `make run` and `make check`.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps deps-test build run check clean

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

# The whole test suite.
check: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
