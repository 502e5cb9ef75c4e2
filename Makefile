# make run   installs what is missing, builds, starts the client
# make test  installs what is missing, builds, runs every test
# make fuzz  builds the fuzz targets with clang and runs each (FUZZ_TARGET=name: one)
# make bench builds optimised and measures the client against its limits (build-bench/summary.md)
# make soak  plays a lesson for SOAK_MINUTES (20) in a real window and reports memory and leaks
# make package builds the Debian package of an optimised build
# make windows cross-builds the program for Windows into build-windows/ (dist/: the program folder)
# make windows-package builds the Windows installer of a release build (build-windows-release/)

BUILD_DIR ?= build
BUILD_TYPE ?= Debug
RELEASE_DIR ?= build-release
FUZZ_DIR ?= build-fuzz
BENCH_DIR ?= build-bench
WINDOWS_DIR ?= build-windows
WINDOWS_RELEASE_DIR ?= build-windows-release
FUZZ_SECONDS ?= 120
FUZZ_RUNS ?= -1
FUZZ_TARGETS := $(shell sed -n 's/^set(MERDIVA_FUZZ_TARGETS \(.*\))$$/\1/p' fuzz/targets.cmake)
FUZZ_TARGET ?= $(FUZZ_TARGETS)

.PHONY: all deps configure build run test tour soak release package fuzz bench windows windows-package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DMERDIVA_WINDOWS_BUILD_DIR=$(abspath $(WINDOWS_DIR)) -DMERDIVA_WINDOWS_RELEASE_DIR=$(abspath $(WINDOWS_RELEASE_DIR))

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# The Windows build first where its toolchain is at hand, for the tests that
# run it under Wine, and the installer of the release build for the one that
# installs it (each incremental, in its own folder).
test: build
	@bash scripts/windows/build.sh --if-available $(WINDOWS_DIR)
	@bash scripts/windows/package.sh --if-available $(WINDOWS_RELEASE_DIR)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j2

soak: build
	@bash scripts/soak.sh $(BUILD_DIR)

# Without the development logs.
release: deps
	@test -f $(RELEASE_DIR)/build.ninja || cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DMERDIVA_DEVELOPMENT_LOGS=OFF -DMERDIVA_BUILD_TESTS=OFF
	@cmake --build $(RELEASE_DIR)

# The Debian package of the release build, checked by lintian:
# $(PACKAGE_DIR)/merdiva-edu-app_<version>_<arch>.deb. PACKAGE_DIR=build packages
# the development build instead (quicker where it is already built).
PACKAGE_DIR ?= $(RELEASE_DIR)
package: deps
	@if [ "$(PACKAGE_DIR)" = "$(RELEASE_DIR)" ]; then $(MAKE) --no-print-directory release; \
		else cmake --build $(PACKAGE_DIR); fi
	@cd $(PACKAGE_DIR) && cpack -G DEB
	@lintian --fail-on error $(PACKAGE_DIR)/merdiva-edu-app_*.deb

# Each fuzz target of FUZZ_TARGET (all of fuzz/targets.cmake unless named) for
# FUZZ_SECONDS or FUZZ_RUNS inputs, whichever ends first, one after the other:
# new inputs go to $(FUZZ_DIR)/corpus/<target>, a crash to
# $(FUZZ_DIR)/<target>-crash-*. Fixed crashers belong in fuzz/corpus/<target>,
# which `make test` replays.
fuzz: deps
	@test -f $(FUZZ_DIR)/build.ninja || cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer" -DMERDIVA_BUILD_FUZZERS=ON
	@cmake --build $(FUZZ_DIR) $(foreach target,$(FUZZ_TARGET),--target $(target)_fuzzer)
	@for target in $(FUZZ_TARGET); do \
		echo "fuzz: $$target"; \
		mkdir -p $(FUZZ_DIR)/corpus/$$target; \
		dictionary=; if [ -f fuzz/$$target.dict ]; then dictionary=-dict=fuzz/$$target.dict; fi; \
		$(FUZZ_DIR)/$${target}_fuzzer $(FUZZ_DIR)/corpus/$$target fuzz/corpus/$$target $$dictionary \
			-max_len=16384 -max_total_time=$(FUZZ_SECONDS) -runs=$(FUZZ_RUNS) \
			-artifact_prefix=$(FUZZ_DIR)/$$target- -print_final_stats=1 || exit 1; \
	done

# The benchmarks in an optimised build without the development logs, as a
# student's program runs: the micro-benchmarks, then the whole client against
# its limits on this machine (scripts/bench.sh), ending with the table in
# $(BENCH_DIR)/summary.md. Extra flags go to Google Benchmark through
# BENCH_ARGS, e.g. BENCH_ARGS=--benchmark_filter=Course; BENCH_RUNS sets the
# runs of the start and video figures (7).
bench: deps
	@test -f $(BENCH_DIR)/build.ninja || cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DMERDIVA_DEVELOPMENT_LOGS=OFF
	@cmake --build $(BENCH_DIR) --target merdiva_bench_all
	@BENCH_ARGS="$(BENCH_ARGS)" bash scripts/bench.sh $(BENCH_DIR)

# The program cross-built for Windows with MinGW-w64 against the prebuilt
# toolchain (MERDIVA_WINDOWS_TOOLCHAIN, default ../shared/windows), laid out in
# $(WINDOWS_DIR)/dist as an installer takes it; the Windows tests beside it.
windows: deps
	@bash scripts/windows/build.sh $(WINDOWS_DIR)

# The installer (NSIS) of a release build without the development logs and the
# program folder as a zip: $(WINDOWS_RELEASE_DIR)/merdiva-academy-setup-<version>.exe
# and merdiva-academy-<version>-windows.zip.
windows-package: deps
	@bash scripts/windows/package.sh $(WINDOWS_RELEASE_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(WINDOWS_DIR) $(WINDOWS_RELEASE_DIR)

# One PNG per screen and state in build/tour/, from the real program in a
# virtual display with OpenGL.
tour: build
	@bash scripts/tour.sh $(BUILD_DIR)
