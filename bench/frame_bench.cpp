// Frame cost of a map scene. Run: make bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "content/content_library.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/services/prefs.h"
#include "platform/ui/event_system.h"

namespace plovane {
namespace {

// One frame of "Map1" at rest on the home screen: every component's frame update, routines, tweens.
void BM_IdleMapFrame(benchmark::State& state) {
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
    engine.scenes().LoadScene("Map1");
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_IdleMapFrame);

}  // namespace
}  // namespace plovane

BENCHMARK_MAIN();
