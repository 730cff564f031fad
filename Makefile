# The two commands that matter: `make run` and `make test`. Each installs the
# Debian packages it needs, configures, builds and runs.

BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev \
                  libgtest-dev libgmock-dev
TEST_PACKAGES  := xvfb xauth xdotool imagemagick dosbox nasm clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev time

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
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

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKN_WERROR=ON -DKN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE no-sanitize

format:
	find src tests tools -name '*.h' -o -name '*.cc' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
