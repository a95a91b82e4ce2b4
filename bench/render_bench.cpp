// Frame time in the window, 540 × 960 under SDL's offscreen driver (Mesa's llvmpipe where there is no
// GPU), at the busiest moment of a run (the autopilot holding to build with the backpack at its fullest
// on the first course, the victory confetti and sparkle live) and in the skin shop. One iteration is
// one game frame, its drawing and a glFinish. Beside the time: the draw calls and triangles of a
// frame, on average. The label names the GL renderer. Run: make bench
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runner.h"
#include "frontend/window/window_app.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "runner/player_manager.h"

namespace plovane {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kFullBackpack = 10;          // pieces: the first course's pickups fill it this far
constexpr double kSearchSeconds = 90;      // of game time, for the moment to measure
constexpr int kMeasuredFrames = 120;       // two seconds of game: the climb and the effects last
constexpr double kShopSettledSeconds = 5;  // of game time: the shop is open and still

// The window and the game of one benchmark, drawn after each frame as the window would.
struct WindowBench {
    WindowApp app{PLOVANE_CONTENT_DIR};
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("plovane-render-bench-" + std::to_string(getpid()));
    std::unique_ptr<GameRunner> runner;
    Vec2 size;
    double drawCalls = 0, triangles = 0, meshes = 0;  // summed over the measured frames

    ~WindowBench() {
        runner.reset();
        std::filesystem::remove_all(dataDir);
    }
    /// Opens the window and starts the game; false with the state's error set.
    bool Start(benchmark::State& state, Options options) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        if (app.Open(WindowDef{.fitToScreen = false}, &error) != WindowOpenResult::Opened) {
            state.SkipWithError(("no GLES 3 context here: " + error).c_str());
            return false;
        }
        size = app.drawableSize();
        std::filesystem::remove_all(dataDir);
        options.seed = 1;
        options.dataDir = dataDir;
        runner = std::make_unique<GameRunner>(options);
        if (runner->Start()) {
            state.SkipWithError("the game did not start (content?)");
            return false;
        }
        Canvas::SetScreenSize(size);
        return true;
    }
    /// Draws the frame just run; the mesh instances it had.
    uint32_t Draw() {
        uint32_t instances = 0;
        if (runner->engine().scenes().activeScene()) {
            const PlvFrame& frame = runner->DescribeFrame(size);
            instances = frame.meshCount;
            app.renderer().DrawFrame(frame);
        }
        glFinish();
        return instances;
    }
    /// The measured frames: one game frame and its drawing per iteration.
    void Measure(benchmark::State& state) {
        for (auto _ : state) {
            if (runner->Frame(kFrameSeconds)) {
                state.SkipWithError("the program ended while measuring");
                break;
            }
            meshes += Draw();
            drawCalls += app.renderer().lastFrameStats().drawCalls;
            triangles += double(app.renderer().lastFrameStats().triangles);
        }
        state.counters["draw_calls"] = drawCalls / double(state.iterations());
        state.counters["triangles"] = triangles / double(state.iterations());
        state.counters["mesh_instances"] = meshes / double(state.iterations());
        state.SetLabel(app.renderer().description());
    }
};

void BM_WindowFrameWhileBuilding(benchmark::State& state) {
    WindowBench bench;
    Options options;
    options.autoplay = true;
    if (!bench.Start(state, options)) return;
    Engine& engine = bench.runner->engine();

    // Play until the autopilot holds to build with the backpack full.
    bool found = false;
    while (!found && engine.time().unscaledTime() < kSearchSeconds) {
        if (bench.runner->Frame(kFrameSeconds)) break;
        bench.Draw();
        PlayerManager* player = PlayerManager::instance.Resolve();
        found = player && engine.input().held() && player->curStairNum >= kFullBackpack;
    }
    if (!found) {
        state.SkipWithError("the autopilot never built with a full backpack");
        return;
    }
    state.counters["pieces"] = double(PlayerManager::instance.Resolve()->curStairNum);
    state.counters["at_game_s"] = engine.time().unscaledTime();
    // The victory effects, live for the whole measurement.
    Node* effects = PlayerManager::instance.Resolve()->node().FindInSubtreeOrNull("VictoryEffects");
    if (effects) effects->SetActive(true);
    bench.Measure(state);
}
BENCHMARK(BM_WindowFrameWhileBuilding)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

// The skin shop open over the home screen, its role list in front.
void BM_WindowFrameShop(benchmark::State& state) {
    WindowBench bench;
    Options options;
    options.stage = "shop";
    if (!bench.Start(state, options)) return;
    while (bench.runner->engine().time().unscaledTime() < kShopSettledSeconds) {
        if (bench.runner->Frame(kFrameSeconds)) {
            state.SkipWithError("the program ended before the shop settled");
            return;
        }
    }
    bench.Measure(state);
}
BENCHMARK(BM_WindowFrameShop)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

}  // namespace
}  // namespace plovane
