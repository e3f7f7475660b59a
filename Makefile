# Two commands set everything up: `make run` and `make test` (see README.md).
BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS        ?=
# A few tests measure real time (audio onsets, timer wake-ups, JACK periods) and can miss on a
# machine loaded by the parallel run itself: a failed test is run again, up to twice, and a
# failure that repeats still fails. `make test CTEST_REPEAT=` runs each test once.
CTEST_REPEAT ?= --repeat until-pass:3
PREFIX      ?= /usr/local
DEB_BUILD   ?= build-deb

# Debian packages the build, the tests and the test peers need.
PACKAGES := cmake ninja-build g++ pkg-config make \
            libgtest-dev libgmock-dev libbenchmark-dev \
            libasound2-dev libjack-jackd2-dev libadplug-dev libsndfile1-dev libncurses-dev \
            libfluidsynth-dev timgm6mb-soundfont \
            jackd2 midicsv sox tmux alsa-tools freedoom

# Playing the demo song also wants the full General MIDI SoundFont.
RUN_PACKAGES := fluid-soundfont-gm
# Building and checking the Debian package.
DEB_PACKAGES := dpkg-dev file lintian man-db

# The side-by-side benchmarks' peers and files: midicsv, hyperfine, and the
# game music of two Debian packages as MIDI files real players load.
BENCH_PACKAGES := midicsv hyperfine openttd-openmsx planetblupi-music-midi

# The fuzz targets also need clang with its libFuzzer runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: all deps deps-bench deps-fuzz deps-deb install-packages configure build run test test-sanitize bench fuzz install deb deb-check clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES)"

deps-deb: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(DEB_PACKAGES)"

deps-bench: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(BENCH_PACKAGES)"

deps-fuzz: deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(FUZZ_PACKAGES)"

install-packages:
	@missing=$$(for p in $(WANTED); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    sudo=; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	    echo "Installing:" $$missing; \
	    $$sudo apt-get update -q && \
	    $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(MAKE) --no-print-directory install-packages WANTED="$(RUN_PACKAGES)"
	$(BUILD)/bin/kol data/demo.kol $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300 $(CTEST_REPEAT)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKOLM_SANITIZE=ON -DKOLM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 600 $(CTEST_REPEAT)

bench: deps-bench build
	@for b in $(BUILD)/bench/*; do [ -x $$b ] && $$b; done
	sh bench/koldump_vs_midicsv.sh $(BUILD)/bin

fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKOLM_FUZZ=ON -DKOLM_TESTS=OFF -DKOLM_BENCH=OFF \
	    -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# make deb: kolm_VERSION_ARCH.deb in $(DEB_BUILD), built for /usr.
deb: deps-deb
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	    -DKOLM_TESTS=OFF -DKOLM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

# The package built, checked by lintian, installed, tried and removed again.
deb-check: deb
	tests/packaging/deb_check.sh $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
