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

.PHONY: all deps deps-test build run check sanitize-build sanitize fuzz clean

all: build

deps:
	@scripts/deps.sh build import preview

deps-test:
	@scripts/deps.sh build import preview test fuzz

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Exports the bundled sample model.
run: build
	./$(BUILD)/ase-export samples/sample.json -o $(BUILD)/sample.ase
	@echo "Wrote $(BUILD)/sample.ase"

# The whole test suite, then again under the sanitizers.
check: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize

sanitize-build: deps-test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS) -fsanitize=fuzzer-no-link" -DASE_FUZZERS=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

sanitize: sanitize-build
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Each fuzzer for FUZZ_SECONDS; prints the executions of each.
fuzz: sanitize-build
	$(SANITIZE_ENV) fuzz/fuzz-all.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
