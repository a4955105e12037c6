# The two commands a new user needs: `make run` and `make test`. Both install what is missing
# first (scripts/setup), then build.

PRESET := $(if $(CI),ci,default)
JOBS := $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR := build/$(PRESET)
# Seconds of fuzzing per fuzz target in the test run.
FUZZ_SECONDS ?= 60

.PHONY: run test build setup bench clean

run: setup
	cmake --preset $(PRESET) -DCOBBLESTRAND_FUZZ_SECONDS=$(FUZZ_SECONDS) > /dev/null
	cmake --build --preset $(PRESET) -j$(JOBS) --target cobblestrand
	$(BUILD_DIR)/cobblestrand

test: setup build
	ctest --preset $(PRESET) -j$(JOBS)

build:
	cmake --preset $(PRESET) -DCOBBLESTRAND_FUZZ_SECONDS=$(FUZZ_SECONDS) > /dev/null
	cmake --build --preset $(PRESET) -j$(JOBS)

setup:
	@scripts/setup

bench: setup build
	@for benchmark in $(BUILD_DIR)/bench/*_bench; do "$$benchmark"; done

clean:
	rm -rf build
