# Kestrel: the commands a developer and CI use.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build test repeat-tests run demo bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite N times (default 20), stopping at the first failure.
repeat-tests: build
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/repeat-tests $(N)

run: build
	$(BUILD)/app/kestrel

demo: build
	scripts/demo $(BUILD)

bench: build
	scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan
