// Frame time in the window at the busiest moment of a run: the autopilot holding to build with the
// backpack at its fullest on the first course, the victory confetti and sparkle live, 540 × 960
// under SDL's offscreen driver (Mesa's llvmpipe where there is no GPU). One iteration is one game
// frame, its drawing and a glFinish. The label names the GL renderer. Run: make bench
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_runner.h"
#include "app/window_app.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "runner/player_manager.h"

namespace plovane {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kFullBackpack = 10;      // pieces: the first course's pickups fill it this far
constexpr double kSearchSeconds = 90;  // of game time, for the moment to measure
constexpr int kMeasuredFrames = 120;   // two seconds of game: the climb and the effects last

void BM_WindowFrameWhileBuilding(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowApp app(PLOVANE_CONTENT_DIR);
    std::string error;
    if (app.Open(WindowDef{.fitToScreen = false}, &error) != WindowOpenResult::Opened) {
        state.SkipWithError(("no GLES 3 context here: " + error).c_str());
        return;
    }
    const Vec2 size = app.drawableSize();
    auto dataDir =
        std::filesystem::temp_directory_path() / ("plovane-render-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    Options options;
    options.autoplay = true;
    options.seed = 1;
    options.dataDir = dataDir;
    GameRunner runner(options);
    if (runner.Start()) {
        state.SkipWithError("the game did not start (content?)");
        return;
    }
    Engine& engine = runner.engine();
    Canvas::SetScreenSize(size);
    auto draw = [&] {
        if (Scene* active = engine.scenes().activeScene())
            app.renderer().DrawFrame(*active, engine.scenes().persistentScene(), size);
        glFinish();
    };

    // Play, drawing every frame as the window would, until the autopilot holds to build with the
    // backpack full.
    bool found = false;
    while (!found && engine.time().unscaledTime() < kSearchSeconds) {
        if (runner.Frame(kFrameSeconds)) break;
        draw();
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

    for (auto _ : state) {
        if (runner.Frame(kFrameSeconds)) {
            state.SkipWithError("the program ended while measuring");
            break;
        }
        draw();
    }
    state.SetLabel(app.renderer().description());
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_WindowFrameWhileBuilding)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

}  // namespace
}  // namespace plovane
