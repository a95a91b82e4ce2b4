# make play: build and start the game.  make test: build with sanitizers and run every test.
BUILD_TEST ?= build/test
BUILD_PLAY ?= build/play
BUILD_BENCH ?= build/bench
BUILD_TSAN ?= build/tsan
BUILD_FUZZ ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = settings content config_answer records store
SOAK_LEVELS ?= 1000
SOAK_KILLS ?= 100
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps play test test-tsan bench fuzz soak clean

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

# Every fuzz target for FUZZ_SECONDS (libFuzzer, clang, ASan + UBSan), from its seed corpus in tests/fuzz.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_SANITIZE=ON \
		-DPLOVANE_FUZZ=ON -DPLOVANE_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do \
		mkdir -p $(BUILD_FUZZ)/corpus/$$t && \
		$(BUILD_FUZZ)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			$(BUILD_FUZZ)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

# SOAK_LEVELS levels headless in one process and SOAK_KILLS SIGKILLs with restarts, under the sanitizers.
soak: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS) --target plovane
	./scripts/soak $(BUILD_TEST)/plovane --levels $(SOAK_LEVELS) --kills $(SOAK_KILLS)

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOVANE_TESTS=OFF -DPLOVANE_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	$(BUILD_BENCH)/plovane_bench

clean:
	rm -rf build
