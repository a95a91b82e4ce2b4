// Frame cost while building at full speed with a full backpack: laid steps standing and falling,
// coin flights and popups live; and the heap allocations per frame in that steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/runner_scene.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace plovane {
namespace {

// A long floor with stair pickups and coins every few units, the pointer held throughout.
void BM_BuildingFrame(benchmark::State& state) {
    test::RunnerScene s;
    s.course = [](Scene& scene) {
        Node* map = scene.FindOrNull("SceneMap");
        for (int i = 0; i < 400; ++i) {
            Node* pickup = map->CreateChild("Pickup");
            pickup->SetTag(i % 3 == 0 ? "Coin" : "Stair");
            pickup->SetLocalPosition({0, 0.5f, 2.0f + i * 0.9f});
            pickup->AddComponent<BoxCollider>(BoxColliderDef{{}, {1, 3, 0.3f}, true});
        }
        Node* floor = scene.FindOrNull("Floor");
        floor->SetLocalScale({1, 1, 4});  // 480 units of floor
        floor->SetLocalPosition({0, -0.5f, 230});
    };
    s.Load();
    for (int i = 0; i < 60; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    for (int i = 0; i < 240; ++i) s.engine.Frame(1.0f / 60.0f);  // warm the pools
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        long before = g_allocations.load();
        s.engine.Frame(1.0f / 60.0f);
        allocations += g_allocations.load() - before;
        ++frames;
        if (s.player().curStairNum < 10)
            for (int i = 0; i < 30; ++i) s.player().AddToBackpack();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["steps_live"] = double(ObjectPool::Instance().PoolOrNull("Stair")->size());
}
BENCHMARK(BM_BuildingFrame)->Iterations(1200);

}  // namespace
}  // namespace plovane
