# The two commands: `make play` runs the game, `make test` runs every test. Both set up a fresh
# machine first (scripts/setup installs the Debian packages that are missing).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60

.PHONY: play test build setup bench sanitize fuzz check-scenes clean

setup:
	@./scripts/setup

# Warnings are errors here (and in CI); a plain cmake build leaves them warnings.
$(BUILD)/build.ninja: setup Makefile
	@cmake -S . -B $(BUILD) -G Ninja -DMUDLARK_WERROR=ON $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		./$(BUILD)/mudlark; \
	else \
		echo "No display here: running the headless demo (mudlark --demo) instead."; \
		./$(BUILD)/mudlark --demo; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

sanitize:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 $(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS="-DMUDLARK_SANITIZE=ON -DMUDLARK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# Each fuzz target for FUZZ_SECONDS under libFuzzer (clang); crashes are kept in fuzz/crashes/.
fuzz: setup
	@JOBS=$(JOBS) ./scripts/fuzz build-fuzz $(FUZZ_SECONDS)

check-scenes: build
	@./$(BUILD)/mudlark --check-scenes

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-release
