# make play: build and start the game.  make test: build with sanitizers and run every test.
BUILD_TEST ?= build/test
BUILD_PLAY ?= build/play
BUILD_BENCH ?= build/bench
BUILD_TSAN ?= build/tsan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps play test test-tsan bench format clean

all: play-build

deps:
	./scripts/install-deps

play-build: deps
	cmake -S . -B $(BUILD_PLAY) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVANE_TESTS=OFF
	cmake --build $(BUILD_PLAY) -j $(JOBS)

play: play-build
	$(BUILD_PLAY)/plovane $(ARGS)

test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The tests whose work crosses threads (HTTP, the sandbox ad networks), under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_TSAN=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	$(BUILD_TSAN)/plovane_tests --gtest_filter='AdsManager*:GoogleAdManager*:PangolinManager*:HttpClient*:MainThreadQueue*:Sandbox*:AdsProgram*'

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOVANE_TESTS=OFF -DPLOVANE_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	$(BUILD_BENCH)/plovane_bench

# Rewrites every C++ file under src, tests and bench with the repository's .clang-format.
# scripts/check-format lists the files that still differ.
format:
	git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' | xargs clang-format -i --style=file

clean:
	rm -rf build
