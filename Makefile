# make run   installs what is missing, builds, starts the client
# make test  installs what is missing, builds, runs every test

BUILD_DIR ?= build
BUILD_TYPE ?= Debug
RELEASE_DIR ?= build-release

.PHONY: all deps configure build run test tour release clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	@cmake --build $(BUILD_DIR)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Without the development logs.
release: deps
	@test -f $(RELEASE_DIR)/build.ninja || cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DMERDIVA_DEVELOPMENT_LOGS=OFF -DMERDIVA_BUILD_TESTS=OFF
	@cmake --build $(RELEASE_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR)

# One PNG per screen and state in build/tour/, from the real program in a
# virtual display with OpenGL.
tour: build
	@bash scripts/tour.sh $(BUILD_DIR)
