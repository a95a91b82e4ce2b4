// A long session: 1000 levels headless in one process, and what a game second of levels 901–1000 costs
// against one of levels 1–100 (budget: within 3 %). Two child processes play the same seeded game: the
// late one plays its first 900 levels unmeasured, then the two take turns level by level, the early
// one playing levels 1–100 and the late one levels 901–1000, so whatever else the machine does falls
// on both alike. Each level is timed in its main thread's CPU time. Run: make bench
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/game_runner.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/scene/tween_manager.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 1000;
constexpr int kMeasured = 100;  // the first and the last this many levels

// One measured level, as the child writes it to its result pipe.
struct LevelCost {
    double cpuSeconds = 0;
    double gameSeconds = 0;
    int buildIndex = -1;  // the map played; -1 ends the stream, with the live tweens then in `tweens`
    int tweens = 0;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool WriteAll(int fd, const void* data, size_t size) {
    return write(fd, data, size) == ssize_t(size);
}

// The child: plays `levels` levels and measures those from `measureFrom` on, each one after a byte
// on `turnIn`, handing the turn on through `turnOut` when it is done.
[[noreturn]] void PlayLevels(int levels, int measureFrom, int turnIn, int turnOut, int results) {
    std::signal(SIGPIPE, SIG_IGN);  // the other child may be gone before the last hand-over
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    const fs::path data = fs::temp_directory_path() /
                          ("plovane-bench-long-" + std::to_string(getpid()) + "-" + std::to_string(levels));
    fs::remove_all(data);
    Options options;
    options.headless = options.autoplay = true;
    options.levels = levels;
    options.seed = 7;
    options.dataDir = data;
    int status = 1;
    {
        GameRunner runner(options);
        if (!runner.Start()) {
            LevelCost cost;
            bool measuring = false;
            double cpu0 = 0, game0 = 0;
            for (;;) {
                if (!measuring && runner.levelResults() >= measureFrom) {
                    char turn;
                    if (read(turnIn, &turn, 1) != 1) break;
                    measuring = true;
                    cpu0 = ThreadCpuSeconds();
                    game0 = runner.engine().time().unscaledTime();
                }
                const int before = runner.levelResults();
                const std::optional<int> exit = runner.Frame(1.0f / 60.0f);
                if (measuring && runner.levelResults() > before) {
                    cost.cpuSeconds = ThreadCpuSeconds() - cpu0;
                    cost.gameSeconds = runner.engine().time().unscaledTime() - game0;
                    Scene* scene = runner.engine().scenes().activeScene();
                    cost.buildIndex = scene ? scene->buildIndex() : 0;
                    WriteAll(results, &cost, sizeof cost);
                    WriteAll(turnOut, "t", 1);
                    measuring = false;
                }
                if (exit) {
                    status = *exit;
                    break;
                }
            }
            LevelCost end;
            end.tweens = runner.engine().tweens().ActiveCount();
            WriteAll(results, &end, sizeof end);
        }
    }
    fs::remove_all(data);
    _exit(status);
}

struct Side {
    std::vector<LevelCost> levels;
    int tweensAtEnd = 0;
    double UsPerGameSecond() const {
        double cpu = 0, game = 0;
        for (const LevelCost& l : levels) cpu += l.cpuSeconds, game += l.gameSeconds;
        return game > 0 ? cpu / game * 1e6 : 0;
    }
};

bool ReadSide(int fd, Side& side) {
    LevelCost cost;
    while (read(fd, &cost, sizeof cost) == ssize_t(sizeof cost)) {
        if (cost.buildIndex < 0) {
            side.tweensAtEnd = cost.tweens;
            return side.levels.size() == size_t(kMeasured);
        }
        side.levels.push_back(cost);
    }
    return false;
}

// Late against early map by map (each map's cost per game second in either window), as a geometric
// mean over the maps both windows played: what the mix of maps in a window does not move.
double SameMapsRatio(const Side& early, const Side& late) {
    std::map<int, std::pair<double, double>> earlyByMap, lateByMap;  // cpu, game seconds
    for (const LevelCost& l : early.levels) {
        earlyByMap[l.buildIndex].first += l.cpuSeconds;
        earlyByMap[l.buildIndex].second += l.gameSeconds;
    }
    for (const LevelCost& l : late.levels) {
        lateByMap[l.buildIndex].first += l.cpuSeconds;
        lateByMap[l.buildIndex].second += l.gameSeconds;
    }
    double logSum = 0;
    int maps = 0;
    for (auto& [map, e] : earlyByMap) {
        auto it = lateByMap.find(map);
        if (it == lateByMap.end() || e.first <= 0 || it->second.first <= 0) continue;
        logSum += std::log((it->second.first / it->second.second) / (e.first / e.second));
        ++maps;
    }
    return maps ? std::exp(logSum / maps) : 0;
}

void BM_LongRun(benchmark::State& state) {
    for (auto _ : state) {
        int toEarly[2], toLate[2], earlyOut[2], lateOut[2];
        if (pipe(toEarly) || pipe(toLate) || pipe(earlyOut) || pipe(lateOut)) {
            state.SkipWithError("no pipes");
            return;
        }
        const std::vector<int> fds{toEarly[0],  toEarly[1],  toLate[0],  toLate[1],
                                   earlyOut[0], earlyOut[1], lateOut[0], lateOut[1]};
        // A child keeps only its own ends, so that it sees the end of a pipe whose writer has gone.
        auto child = [&](int levels, int measureFrom, int turnIn, int turnOut, int results) {
            for (int fd : fds)
                if (fd != turnIn && fd != turnOut && fd != results) close(fd);
            PlayLevels(levels, measureFrom, turnIn, turnOut, results);
        };
        std::fflush(nullptr);
        const pid_t early = fork();
        if (early == 0) child(kMeasured, 0, toEarly[0], toLate[1], earlyOut[1]);
        const pid_t late = fork();
        if (late == 0) child(kLevels, kLevels - kMeasured, toLate[0], toEarly[1], lateOut[1]);
        for (int fd : {toEarly[0], toEarly[1], toLate[0], earlyOut[1], lateOut[1]}) close(fd);
        // The late child's first turn: it waits for it once its 900 levels are played.
        if (write(toLate[1], "t", 1) != 1) state.SkipWithError("no turn");
        close(toLate[1]);
        Side earlySide, lateSide;
        const bool earlyOk = ReadSide(earlyOut[0], earlySide);
        const bool lateOk = ReadSide(lateOut[0], lateSide);
        close(earlyOut[0]);
        close(lateOut[0]);
        int earlyStatus = 0, lateStatus = 0;
        waitpid(early, &earlyStatus, 0);
        waitpid(late, &lateStatus, 0);
        if (!earlyOk || !lateOk || !WIFEXITED(earlyStatus) || WEXITSTATUS(earlyStatus) != 0 ||
            !WIFEXITED(lateStatus) || WEXITSTATUS(lateStatus) != 0) {
            state.SkipWithError("a long run did not play its levels");
            return;
        }
        const double ratio = lateSide.UsPerGameSecond() / earlySide.UsPerGameSecond();
        state.counters["early_us_per_game_s"] = earlySide.UsPerGameSecond();
        state.counters["late_us_per_game_s"] = lateSide.UsPerGameSecond();
        state.counters["late_vs_early"] = ratio;
        state.counters["late_vs_early_same_maps"] = SameMapsRatio(earlySide, lateSide);
        state.counters["tweens_after_100"] = earlySide.tweensAtEnd;
        state.counters["tweens_after_1000"] = lateSide.tweensAtEnd;
        state.counters["budget"] = 1.03;
        state.counters["within"] = std::fabs(ratio - 1) <= 0.03;
    }
}
BENCHMARK(BM_LongRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace plovane
