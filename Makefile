# Orbel: everything a new user needs on a fresh Debian 12 machine.
#   make run    install what is missing, build, start the viewer on the bundled samples
#   make test   install what is missing, build with sanitizers, run every test
#   make bench  build optimised and run the benchmarks
#   make install PREFIX=...  build and install (default prefix /usr/local)
#   make bench-viewer  time the viewer against its peers from the screen (bench/viewer)
#   make test-tsan, make fuzz: see README.md

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60

# Debian packages the build, the tests and the in-memory benchmarks need.
PACKAGES := cmake ninja-build g++ make pkg-config \
	qt6-base-dev libgl-dev fonts-dejavu-core \
	libjpeg62-turbo-dev libpng-dev zlib1g-dev \
	libavformat-dev libavcodec-dev libswscale-dev libavutil-dev \
	libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils \
	clang libclang-rt-14-dev \
	python3 xvfb xdotool x11-apps openbox tzdata

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: all deps build install run test test-tsan bench bench-viewer fuzz samples clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	else \
	  echo "All packages present."; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# DESTDIR=... stages the tree elsewhere (for packaging), as with any cmake --install.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Without a display (neither DISPLAY nor WAYLAND_DISPLAY) the window is written to a PNG instead.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target orbel orbel-samples
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/src/app/orbel $(BUILD)/samples; \
	else \
	  $(BUILD)/src/app/orbel --screenshot $(BUILD)/orbel-window.png $(BUILD)/samples && \
	  echo "No display here: the viewer's window on the samples is in $(BUILD)/orbel-window.png"; \
	fi

test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEL_SANITIZE=asan \
	  -DORBEL_WERROR=ON -DORBEL_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEL_SANITIZE=tsan \
	  -DORBEL_BUILD_BENCH=OFF
	@# Only the tests labelled "tsan" (the engines' row pipeline, the job protocol and the view's
	@# threads) and what they need.
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target \
	  $$(ninja -C $(TSAN_BUILD) -t targets all | sed -n 's/^\(test_\(threads\|view\)_[a-z0-9_]*\|test_imaging_workers\): .*/\1/p' | sort -u)
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -L tsan -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBEL_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# Installs Xvfb and the peer viewers itself, and builds orbel in $(BENCH_BUILD) when missing.
bench-viewer: deps
	ORBEL_BUILD=$(CURDIR)/$(BENCH_BUILD) bench/viewer/viewbench.sh

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORBEL_SANITIZE=asan -DORBEL_BUILD_FUZZ=ON -DORBEL_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target orbel_fuzzers
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; n=$$(basename $$f); echo "== $$n ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
	    $(FUZZ_BUILD)/corpus/$$n $(FUZZ_BUILD)/fuzz/seeds/$$n || exit 1; \
	done

samples: build
	@ls $(BUILD)/samples

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
