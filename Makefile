# The two commands that matter: `make run` and `make test`. Each installs the
# Debian packages it needs, configures, builds and runs. The trees are
# configured from the presets of CMakePresets.json (default, asan, fuzz,
# bench, web, lint), so `cmake --preset NAME` in an IDE makes the same ones.

# libweston-10-dev: the Wayland window test's keyboard, a Weston module
# built with the tests.
BUILD_PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev \
                  libgtest-dev libgmock-dev libweston-10-dev
TEST_PACKAGES  := xvfb xauth xdotool imagemagick dosbox nasm clang-format strace \
                  dpkg-dev file man-db groff-base desktop-file-utils bash-completion zsh fish \
                  lintian appstream librsvg2-bin debootstrap weston
FUZZ_PACKAGES  := clang libclang-rt-dev
DEB_PACKAGES   := dpkg-dev file
LINT_PACKAGES  := clang clang-tidy libbenchmark-dev
BENCH_PACKAGES := libbenchmark-dev time xvfb xauth xdotool dosbox nasm
WEB_PACKAGES   := emscripten esbuild
# The page's test: the three browser engines (Firefox through its own
# Marionette, WebKitGTK's MiniBrowser on an Xvfb display), ImageMagick for
# the shots, and a private PulseAudio server whose sound it records.
WEB_TEST_PACKAGES := chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver \
                     xvfb imagemagick pulseaudio pulseaudio-utils

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
LINT_BUILD ?= build-lint
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# Debian's Python, which has Debian's Selenium.
WEB_PYTHON ?= /usr/bin/python3
# Debian's Emscripten finds its node modules there, offline.
export NODE_PATH ?= /usr/share/nodejs

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run install uninstall deb test test-asan test-web web serve-web bench fuzz \
        lint format check-format clean

all: build

deps:
	@scripts/deps.sh $(BUILD_PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake --preset default -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The presentation in a window: only the two programs and the pictures are
# built (no test), and the program runs in the folder make was started from,
# where its captures land, with --dir on the pictures the build laid out.
RUN_TARGETS := kartolin-notes kartolin kn_pictures_bax
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	"$(abspath $(BUILD))/bin/kartolin-notes" --dir "$(abspath $(BUILD))/bin" $(ARGS)

# Installs into PREFIX (under DESTDIR when given); uninstall removes what the
# last install wrote (the build folder's install_manifest.txt), under the
# same DESTDIR (kept out of the inner make, which would take it relative).
DESTDIR_ABS = $(if $(DESTDIR),$(abspath $(DESTDIR)))
install: build
	DESTDIR="$(DESTDIR_ABS)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	MAKEFLAGS= DESTDIR="$(DESTDIR_ABS)" cmake --build $(BUILD) --target uninstall

# The Debian package of the same files, prefix /usr, into $(BUILD)/packages
# (the package preset `deb`, for a tree in any folder). Its maintainer is
# MAINTAINER="Name <address>", or as Debian's tools take it from DEBFULLNAME
# and DEBEMAIL, or the project's own.
MAINTAINER ?= $(if $(DEBEMAIL),$(DEBFULLNAME) <$(DEBEMAIL)>)
deb: build
	@scripts/deps.sh $(DEB_PACKAGES)
	$(if $(MAINTAINER),cmake -DKN_PACKAGE_MAINTAINER="$(MAINTAINER)" $(BUILD))
	cd $(BUILD) && cpack -G DEB

# Everything CI runs: the format check, the tests, the web page in three browsers,
# the tests under the sanitizers, a short fuzz and the lint.
test: check-format build
	@scripts/deps.sh $(TEST_PACKAGES)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-web
	$(MAKE) test-asan
	$(MAKE) fuzz FUZZ_SECONDS=10
	$(MAKE) lint

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, as the
# test preset `asan` runs them, but for a tree in any folder.
test-asan: deps
	cmake --preset asan -B $(ASAN_BUILD) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE no-sanitize

# The web page as static files in $(WEB_BUILD)/site: the program compiled
# with Emscripten, the page, the six pictures the native clip utility makes,
# and the icons the native build draws.
web: deps $(BUILD)/CMakeCache.txt
	@scripts/deps.sh $(WEB_PACKAGES)
	cmake --build $(BUILD) -j $(JOBS) --target kn_pictures_bax kn_icon
	emcmake cmake --preset web -B $(WEB_BUILD) -DKN_WEB_PICTURES=$(abspath $(BUILD))/bin \
	  -DKN_WEB_ICONS=$(abspath $(BUILD))/packaging/icons $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page on http://127.0.0.1:$(WEB_PORT)/, for this computer only.
serve-web: web
	$(WEB_PYTHON) scripts/serve-web.py $(WEB_BUILD)/site $(WEB_PORT)

# The page in Chromium, Firefox and WebKitGTK, compared with the headless
# front end, its tone recorded (KN_WEB_ENGINES=chromium,firefox picks engines).
# Then, in Chromium, on an emulated phone, offline and for a screen reader
# (phone_test.py).
test-web: web build
	@scripts/deps.sh $(WEB_TEST_PACKAGES)
	$(WEB_PYTHON) tests/web/web_test.py $(WEB_BUILD)/site $(BUILD)/bin/kartolin-notes $(BUILD)/bin \
	  $(WEB_BUILD)/web_test
	$(WEB_PYTHON) tests/web/phone_test.py $(WEB_BUILD)/site $(BUILD)/bin/kartolin-notes $(BUILD)/bin \
	  $(WEB_BUILD)/phone_test $(BUILD)/bin/kartolin

# Release build; Google Benchmark over the routines, the speed targets, then
# the program as a process: headless (wall time, memory), in a window under
# Xvfb (first frame, CPU share), and the web page in headless Chromium (size,
# first frame cold and warm, the browser's processor share), written to
# docs/web-figures.md. BENCH_ARGS go to the benchmark program.
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
bench: deps
	@scripts/deps.sh $(BENCH_PACKAGES)
	cmake --preset bench $(CMAKE_FLAGS)
	cmake --build --preset bench -j $(JOBS)
	@echo "== Machine: $$(nproc) cores, $$(awk -F': ' '/^model name/ { m = $$2 } /^cpu family/ { f = $$2 } \
	  /^model\t/ { n = $$2 } /^cpu MHz/ { h = $$2 } END { printf "%s (family %s, model %s), %.0f MHz", m, f, n, h }' /proc/cpuinfo)"
	build-bench/bin/kn_bench $(BENCH_ARGS)
	bench/measure_headless.sh build-bench/bin
	bench/measure_window.sh build-bench/bin
	$(MAKE) web
	@scripts/deps.sh $(WEB_TEST_PACKAGES)
	$(WEB_PYTHON) bench/measure_web.py $(WEB_BUILD)/site --figures docs/web-figures.md

# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang):
# each fuzzer runs FUZZ_SECONDS; any finding fails.
fuzz: deps
	@scripts/deps.sh $(FUZZ_PACKAGES)
	cmake --preset fuzz -B $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kn_fuzz_all
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# clang-tidy with the checks of .clang-tidy over every native source,
# through the compile database of the lint tree (configured, never built),
# JOBS files at a time.
lint: deps
	@scripts/deps.sh $(LINT_PACKAGES)
	cmake --preset lint -B $(LINT_BUILD) $(CMAKE_FLAGS)
	scripts/lint.sh $(LINT_BUILD) $(JOBS)

SOURCES = find src tests tools bench fuzz packaging \( -name '*.h' -o -name '*.cc' \) -print0

format:
	@scripts/deps.sh clang-format
	$(SOURCES) | xargs -0 clang-format -i

check-format:
	@scripts/deps.sh clang-format
	$(SOURCES) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench $(FUZZ_BUILD) $(WEB_BUILD) $(LINT_BUILD)
