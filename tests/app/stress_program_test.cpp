// The program against input it cannot use: stored values, settings files and a data dir in use. None
// of them may crash it or lock the player out of the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/services/data_dir_lock.h"
#include "platform/services/preference_store.h"
#include "support/run_program.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::RunProgram;

// Plants values out of range and expects the game to replace just those: the level and the coins
// are usable and must survive. In the rotation 99 and -4 lie outside the maps 0 to 75 and 3
// appears twice, so Map3 is the one choice left.
TEST(StressProgram, StoredValuesTheGameCannotUseDoNotLockThePlayerOut) {
    const fs::path data = MakeTempDir("unusable-values");
    {
        std::string error;
        // The store lives only in this inner block, so it is gone before the program opens the
        // same data dir.
        auto store = PreferenceStore::Open(data, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("CurMap", 500);
        store->SetInt("CurLevel", 7);
        store->SetInt("GameCoin", 40);
        store->SetInt("RoleSkin", 400);
        store->SetInt("StairSkin", -7);
        store->SetString("PassLevel", R"({"allMap":[99,-4,3,3],"level":[1,2]})");
    }
    auto run = RunProgram({"--headless", "--autoplay", "--levels", "1", "--events", "--seed", "3",
                           "--data-dir", data.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> scenes;
    for (auto& e : run.Events())
        if (e["event"] == "scene_loaded") scenes.push_back(e["scene"]);
    // An ASSERT, because scenes[1] below would read past the end of a shorter list.
    ASSERT_GE(scenes.size(), 2u) << run.out;
    EXPECT_EQ(scenes[1], "Map3") << "the only usable map left in the rotation";
    EXPECT_EQ(run.FirstEvent("level_started")["level"], 7) << "the player keeps the level";

    std::string error;
    auto store = PreferenceStore::Open(data, &error);
    ASSERT_TRUE(store) << error;
    // At least 40, not exactly 40, since the level played may add coins.
    EXPECT_GE(store->GetInt("GameCoin", 0), 40) << "and the coins";
    // The fallback of -1 fails the range check below, so a missing key is caught too.
    const int map = store->GetInt("CurMap", -1);
    EXPECT_TRUE(map >= 0 && map <= 75) << map;
    fs::remove_all(data);
}

// The bad file is given first by option and then through the config dir; both must end with status
// 2. An unreadable config dir, by contrast, must not stop the program.
TEST(StressProgram, ANumberBeyondADoubleInASettingsFileIsAUsageErrorNamingFileAndKey) {
    const fs::path dir = MakeTempDir("settings-overflow");
    const fs::path file = dir / "settings.json";
    std::ofstream(file) << R"({"offline": true, "sandbox_fill": 1e999})";
    auto run = RunProgram(
        {"--headless", "--seconds", "1", "--settings", file.string(), "--data-dir", (dir / "d").string()});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find(file.string() + ": key 'sandbox_fill': number overflow"), std::string::npos)
        << run.err;

    // The same in the default file under the config dir.
    fs::create_directories(dir / "config" / "plovane");
    fs::copy_file(file, dir / "config" / "plovane" / "settings.json");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    // The program finds its default file through the environment it inherits from the test, so the
    // variable is set here and restored at the end.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    run = RunProgram({"--headless", "--seconds", "1", "--data-dir", (dir / "d").string()});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("key 'sandbox_fill'"), std::string::npos) << run.err;

    // A config dir that cannot be looked into is skipped with one line.
    fs::remove_all(dir / "config" / "plovane");
    // A link to itself can never be resolved, so looking up anything beneath it fails with an
    // error other than "not found".
    fs::create_directory_symlink(dir / "config" / "plovane", dir / "config" / "plovane");
    run = RunProgram({"--headless", "--seconds", "1", "--data-dir", (dir / "d").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find((dir / "config" / "plovane" / "settings.json").string()), std::string::npos)
        << run.err;
    // One line break in all of stderr means that the notice is the only thing printed.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
}

// The test process itself holds the lock, so the pid in the message must be its own.
TEST(StressProgram, ASecondProgramOnTheSameDataDirExitsWithStatusFour) {
    const fs::path data = MakeTempDir("in-use");
    std::string error;
    auto held = DataDirLock::Acquire(data, &error);
    ASSERT_TRUE(held) << error;
    auto run = RunProgram({"--headless", "--seconds", "1", "--data-dir", data.string()});
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_NE(run.err.find("in use by another Plovane (pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << run.err;
    // Releasing the lock and repeating the same command shows that the lock alone caused status 4.
    held.reset();
    run = RunProgram({"--headless", "--seconds", "1", "--data-dir", data.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    fs::remove_all(data);
}

}  // namespace
}  // namespace plovane
