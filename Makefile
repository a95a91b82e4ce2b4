# make play: build and start the game.  make test: build with sanitizers and run every test.
BUILD_TEST ?= build/test
BUILD_PLAY ?= build/play
BUILD_BENCH ?= build/bench
BUILD_TSAN ?= build/tsan
BUILD_FUZZ ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = settings content config_answer config_http records store
SOAK_LEVELS ?= 1000
SOAK_KILLS ?= 100
SOAK_MONEY_KILLS ?= 30
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps courses play test test-tsan bench fuzz soak format clean web-deps web web-serve test-web

all: play-build

deps:
	./scripts/install-deps

play-build: deps
	cmake -S . -B $(BUILD_PLAY) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVANE_TESTS=OFF
	cmake --build $(BUILD_PLAY) -j $(JOBS)

# The map courses, from scripts/make-courses, which asks the program for the course rules.
courses: deps
	cmake -S . -B $(BUILD_PLAY) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVANE_TESTS=OFF
	cmake --build $(BUILD_PLAY) -j $(JOBS) --target plovane_course_check
	./scripts/make-courses --check $(BUILD_PLAY)/plovane_course_check

play: play-build
	$(BUILD_PLAY)/plovane $(ARGS)

test: deps
	@./scripts/check-format || { echo "make test: the files above are not formatted (make format rewrites them)"; exit 1; }
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The tests whose work crosses threads (HTTP, the sandbox ad networks), under ThreadSanitizer; then
# TSAN_LEVELS levels of the whole game on a fresh data dir with the sandbox ad networks, its
# configuration request going to a loopback host, checked as the soak checks its level runs (with room
# for ThreadSanitizer's own memory, which grows with what the game touches; make soak shows it flat).
TSAN_LEVELS ?= 20
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_TSAN=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	$(BUILD_TSAN)/plovane_tests --gtest_filter='AdsManager*:GoogleAdManager*:PangolinManager*:HttpClient*:MainThreadQueue*:Sandbox*:AdsProgram*'
	echo '{"ad_config_host": "127.0.0.1", "offline": false}' > $(BUILD_TSAN)/levels-settings.json
	./scripts/soak $(BUILD_TSAN)/plovane --levels $(TSAN_LEVELS) --kills 0 --settings $(BUILD_TSAN)/levels-settings.json \
		--memory-allowance 32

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

# SOAK_LEVELS levels headless in one process and SOAK_KILLS SIGKILLs with restarts, then SOAK_MONEY_KILLS
# kills inside the shop's draw and as many inside the reward room, under the sanitizers.
soak: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLOVANE_WERROR=ON -DPLOVANE_SANITIZE=ON
	cmake --build $(BUILD_TEST) -j $(JOBS) --target plovane
	./scripts/soak $(BUILD_TEST)/plovane --levels $(SOAK_LEVELS) --kills $(SOAK_KILLS) \
		--draw-kills $(SOAK_MONEY_KILLS) --room-kills $(SOAK_MONEY_KILLS)

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOVANE_TESTS=OFF -DPLOVANE_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	$(BUILD_BENCH)/plovane_bench

# The browser build (WebAssembly + WebGL 2): scripts/install-deps-web installs emscripten and Chromium
# and builds the libraries once into build/web-deps; the page and its files land in build/web.
WEB_OUT ?= build/web
BUILD_WEB ?= build/web-build
WEB_JOBS ?= 6
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
# emscripten's JS passes need Debian's node modules when the node in PATH is not Debian's.
WEB_ENV = NODE_PATH=/usr/share/nodejs

web-deps:
	JOBS=$(WEB_JOBS) ./scripts/install-deps-web

web: web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOVANE_WERROR=ON \
		-DPLOVANE_WEB_OUT=$(abspath $(WEB_OUT))
	$(WEB_ENV) cmake --build $(BUILD_WEB) -j $(WEB_JOBS)
	node scripts/web-compress.mjs $(WEB_OUT)

web-serve: web
	node scripts/web-serve.mjs $(WEB_OUT) --host $(WEB_HOST) --port $(WEB_PORT)

# Headless Chromium plays the web build (scripts/web-test.mjs); the desktop's home screen, drawn by
# the play build, is the layout reference.
test-web: web play-build
	node scripts/web-test.mjs --site $(WEB_OUT) --desktop $(BUILD_PLAY)/plovane --out build/web-test

# Rewrites every C++ file under src, tests, bench and tools with the repository's .clang-format.
# scripts/check-format lists the files that still differ.
format:
	git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' | xargs clang-format -i --style=file

clean:
	rm -rf build
