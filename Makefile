# The two commands that matter: `make run` and `make test`. Each installs the
# Debian packages it needs, configures, builds and runs.

BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev \
                  libgtest-dev libgmock-dev
TEST_PACKAGES  := xvfb xauth xdotool imagemagick dosbox nasm clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev time xvfb xauth xdotool

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-fast test-asan bench fuzz format clean

all: build

deps:
	@scripts/deps.sh $(BUILD_PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKN_WERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The presentation in a window, from the folder where the build laid the pictures.
run: build
	cd $(BUILD)/bin && ./kartolin-notes $(ARGS)

test: build
	@scripts/deps.sh $(TEST_PACKAGES)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) fuzz FUZZ_SECONDS=10

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKN_WERROR=ON -DKN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE no-sanitize

# Release build; Google Benchmark over the routines, the speed targets, then
# the program as a process: headless (wall time, memory) and in a window
# under Xvfb (first frame, CPU share). BENCH_ARGS go to the benchmark program.
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
bench: deps
	@scripts/deps.sh $(BENCH_PACKAGES)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKN_BENCH=ON -DKN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS) --target kn_bench kartolin-notes kn_present_probe kn_pictures_bax
	@echo "== Machine: $$(nproc) cores, $$(awk -F': ' '/^model name/ { m = $$2 } /^cpu family/ { f = $$2 } \
	  /^model\t/ { n = $$2 } /^cpu MHz/ { h = $$2 } END { printf "%s (family %s, model %s), %.0f MHz", m, f, n, h }' /proc/cpuinfo)"
	build-bench/bin/kn_bench $(BENCH_ARGS)
	bench/measure_headless.sh build-bench/bin
	bench/measure_window.sh build-bench/bin

# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang):
# each fuzzer runs FUZZ_SECONDS; any finding fails.
fuzz: deps
	@scripts/deps.sh clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKN_WERROR=ON -DKN_FUZZ=ON -DKN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kn_fuzz_all
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	find src tests tools bench fuzz \( -name '*.h' -o -name '*.cc' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench $(FUZZ_BUILD)
