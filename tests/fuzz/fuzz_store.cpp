// Fuzz target: the save store file itself. Any bytes in prefs.sqlite3 open as a store: a sound one is
// used, anything else is moved aside for a fresh one; reads and a write then work.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("plovane-fuzz-store-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "prefs.sqlite3", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The moved-aside report would come with nearly every input; the fuzzer's own reports must not go.
    std::fflush(stderr);
    const int saved = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::string error;
    auto store = plovane::PreferenceStore::Open(dir, &error);
    dup2(saved, 2);
    close(saved);
    close(null);
    if (!store) {  // a data dir that can be written always gives a store
        std::fprintf(stderr, "no store: %s\n", error.c_str());
        std::abort();
    }
    (void)store->GetInt("CurMap", 0);
    (void)store->GetString("PassLevel", "");
    store->SetInt("GameCoin", 1);
    if (store->GetInt("GameCoin", 0) != 1) std::abort();
    return 0;
}
