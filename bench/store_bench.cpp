// The cost of one committed store write (a coin picked up, a skin drawn) with the game's setting,
// WAL with synchronous NORMAL, against synchronous FULL, which syncs every commit to the disk and so
// loses nothing to a power cut. On the disk the benchmark's temporary directory is on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services/preference_store.h"

namespace plovane {
namespace {

void CommitCost(benchmark::State& state, bool syncEveryCommit) {
    std::string pattern = (std::filesystem::temp_directory_path() / "plovane-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path dir = pattern;
    std::string error;
    {
        auto store = PreferenceStore::Open(dir, &error, syncEveryCommit);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        int coins = 0;
        for (auto _ : state) store->SetInt("GameCoin", ++coins);
    }
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreCommit_SynchronousNormal(benchmark::State& state) {
    CommitCost(state, false);
}
void BM_StoreCommit_SynchronousFull(benchmark::State& state) {
    CommitCost(state, true);
}
BENCHMARK(BM_StoreCommit_SynchronousNormal)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_StoreCommit_SynchronousFull)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace plovane
