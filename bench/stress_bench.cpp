// The robustness figures, each with its budget beside it (counters "budget" and "within" = 1 or 0):
// a whole level headless under the built-in player, a map scene load, the content library read, and
// the peak memory of a 100-level headless run of the program. Run: make bench
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/game_runner.h"
#include "content/content_library.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/ui/event_system.h"
#include "progress/local_data.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void SetBudget(benchmark::State& state, double figure, double budget, bool atLeast) {
    state.counters["budget"] = budget;
    state.counters["within"] = atLeast ? figure >= budget : figure <= budget;
}

fs::path FreshDataDir(const char* label) {
    fs::path dir =
        fs::temp_directory_path() / (std::string("plovane-bench-") + label + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

// One level from the loading screen to its first result, headless, under the built-in player:
// game seconds played per wall second (budget: at least 1000), and the simulated objects the physics
// world places by code in a step (the runner, the steps laid and falling, the moving hazards).
void BM_WholeLevelHeadless(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    int64_t steps = 0, teleports = 0;
    for (auto _ : state) {
        const fs::path data = FreshDataDir("level");
        Options options;
        options.headless = options.autoplay = true;
        options.levels = 1;
        options.seed = 7;
        options.dataDir = data;
        LocalData::ResetForTests();  // the player's state of the run before
        GameRunner runner(options);
        if (auto status = runner.Start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const auto start = Clock::now();
        std::optional<int> status;
        while (!(status = runner.Frame(1.0f / 60.0f))) {
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        gameSeconds += runner.engine().time().unscaledTime();
        if (auto* physics = runner.engine().ModuleOrNull<PhysicsWorld>()) {
            steps += physics->stepCount();
            teleports += physics->teleportCount();
        }
        fs::remove_all(data);
    }
    const double rate = gameSeconds / wallSeconds;
    state.counters["game_s_per_wall_s"] = rate;
    state.counters["teleports_per_step"] = steps ? double(teleports) / double(steps) : 0;
    SetBudget(state, rate, 1000, true);
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading "Map1" from the content library into a running engine (budget: at most 2 ms).
void BM_MapSceneLoad(benchmark::State& state) {
    std::string error;
    auto content = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    PhysicsWorld physics(engine);
    EventSystem events(engine);
    content->RegisterScenes(engine.scenes());
    engine.scenes().SetSource(content.get());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine.scenes().LoadScene("Map1");
        engine.Frame(1.0f / 60.0f);  // the load happens at the end of the frame
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double ms = seconds * 1000 / double(state.iterations());
    state.counters["ms"] = ms;
    SetBudget(state, ms, 2, false);
}
BENCHMARK(BM_MapSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

// Reading the whole content directory at a start after the first, whose full check is on record in
// the check cache of the data dir (budget: at most 10 ms).
void BM_ContentLibraryRead(benchmark::State& state) {
    const fs::path data = FreshDataDir("content");
    ContentLoadOptions options;
    options.checkCacheFile = data / "content-check";
    std::string error;
    if (!ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error, options)) {  // the first start checks in full
        state.SkipWithError(error.c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto content = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error, options);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!content) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    fs::remove_all(data);
    const double ms = seconds * 1000 / double(state.iterations());
    state.counters["ms"] = ms;
    SetBudget(state, ms, 10, false);
}
BENCHMARK(BM_ContentLibraryRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading and checking the whole content directory in full, as at the first start or after any
// change of content or program (no budget: the figure beside the cached one).
void BM_ContentLibraryReadFullCheck(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        auto content = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!content) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["ms"] = seconds * 1000 / double(state.iterations());
}
BENCHMARK(BM_ContentLibraryReadFullCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The high-water mark of the resident size of process `pid` (VmHWM), kB; 0 when it cannot be read.
long HighWaterKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Peak resident memory of the program playing 100 levels headless (budget: at most 40 MB). Read from the
// child's own high-water mark while it runs: the rusage of a forked child also counts the pages of this
// benchmark process it was forked from, whatever the program itself uses.
void BM_PeakMemoryOf100Levels(benchmark::State& state) {
    double peakMb = 0;
    for (auto _ : state) {
        const fs::path data = FreshDataDir("memory");
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
            execl(PLOVANE_BINARY, PLOVANE_BINARY, "--headless", "--autoplay", "--levels", "100", "--seed",
                  "7", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        long peakKb = 0;
        // The mark only grows, and the last few milliseconds before exit allocate nothing new.
        while (waitpid(child, &status, WNOHANG) == 0) {
            peakKb = std::max(peakKb, HighWaterKb(child));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        fs::remove_all(data);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || peakKb == 0) {
            state.SkipWithError("the 100-level run failed");
            return;
        }
        peakMb = double(peakKb) / 1024;
    }
    state.counters["peak_MB"] = peakMb;
    SetBudget(state, peakMb, 40, false);
}
BENCHMARK(BM_PeakMemoryOf100Levels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace plovane
