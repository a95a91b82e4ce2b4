// The headless program end to end: start-up, the loading scene, the event log and the save store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace plovane {
namespace {

using test::MakeTempDir;
using test::RunProgram;

// Reads the store after the program has exited and keeps the keys alone, so a test can ask whether
// anything was saved without caring about values.
std::vector<std::string> StoredKeys(const std::filesystem::path& db) {
    std::vector<std::string> keys;
    for (auto& [key, value] : test::StoredPrefs(db)) keys.push_back(key);
    return keys;
}

TEST(Program, AFreshInstallLoadsTheFirstRunMapAfterTheLoadingScreen) {
    // A new directory for each run means no earlier save can decide which map loads first.
    auto data = MakeTempDir("fresh");
    auto run =
        RunProgram({"--headless", "--data-dir", data.string(), "--events", "--seed", "1", "--seconds", "5"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<nlohmann::json> loaded;
    for (auto& e : run.Events())
        if (e["event"] == "scene_loaded") loaded.push_back(e);
    // Asserted because the lines below index both entries; the log is printed to show which scenes
    // did load.
    ASSERT_EQ(loaded.size(), 2u) << run.out;
    EXPECT_EQ(loaded[0]["scene"], "Loading");
    EXPECT_EQ(loaded[0]["build_index"], 0);
    EXPECT_EQ(loaded[1]["scene"], "Map0");
    EXPECT_EQ(loaded[1]["build_index"], 1);
    double t = loaded[1]["t"].get<double>();
    // 51 steps of 0.05 s make 2.55 s, the earliest moment the map may appear. The upper bound
    // leaves 0.15 s, three more steps, for the load to follow.
    EXPECT_GE(t, 2.55);
    EXPECT_LT(t, 2.7) << "the map follows the slider's 51 steps of 0.05 s at once";
    EXPECT_EQ(run.FirstEvent("exit")["reason"], "seconds");
    // The comparison holds for a JSON null, which here means that the log has no such event.
    EXPECT_EQ(run.FirstEvent("pref"), nullptr) << "start-up writes nothing to the store";
    // Must come before the directory is removed, as it opens the database file in it.
    EXPECT_TRUE(StoredKeys(data / "prefs.sqlite3").empty());
    std::filesystem::remove_all(data);
}

TEST(Program, ADamagedStoreIsMovedAsideAndTheGameGoesOn) {
    auto data = MakeTempDir("damaged");
    {
        // The inner block closes the stream, which flushes the junk to disk before the program
        // starts and opens the same path.
        std::ofstream junk(data / "prefs.sqlite3", std::ios::binary);
        junk << "this is not a database, it is a ruined save file";
    }
    auto run = RunProgram({"--headless", "--data-dir", data.string(), "--seconds", "1"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The full path has to appear in the error output, so that a player can find the file
    // concerned.
    EXPECT_NE(run.err.find((data / "prefs.sqlite3").string()), std::string::npos) << run.err;
    int aside = 0;
    // Matches by prefix, so whatever follows ".damaged" in the name does not matter, and a new
    // prefs.sqlite3 beside it is not counted.
    for (auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().filename().string().starts_with("prefs.sqlite3.damaged")) ++aside;
    EXPECT_EQ(aside, 1);
    std::filesystem::remove_all(data);
}

TEST(Program, AnUnknownOptionPrintsOneLineAndTheUsage) {
    auto run = RunProgram({"--fly"});
    EXPECT_EQ(run.exitStatus, 2);
    // Compares the first line alone; the usage that follows it is covered by the next check.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "plovane: unknown option '--fly'");
    EXPECT_NE(run.err.find("--headless"), std::string::npos);
}

TEST(Program, BadContentExitsWithStatusThreeNamingTheFile) {
    auto content = MakeTempDir("content");
    {
        // The scene list is valid JSON but names a scene file that is not created, so the failure
        // must come from loading that file.
        std::ofstream scenes(content / "scenes.json");
        scenes << R"({"scenes": [{"name": "Loading", "file": "scenes/loading.json"}]})";
    }
    // The data directory lies inside the content directory, so the one removal at the end clears
    // both.
    auto run = RunProgram({"--headless", "--content", content.string(), "--data-dir",
                           (content / "d").string(), "--seconds", "1"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find("loading.json"), std::string::npos) << run.err;
    std::filesystem::remove_all(content);
}

}  // namespace
}  // namespace plovane

namespace plovane {
namespace {

// The built-in player plays through the real input path; the next button shows an interstitial once
// three levels were started since the last one, and never before.
TEST(Program, TheAutopilotPlaysLevelsAndTheInterstitialFollowsTheThirdStart) {
    auto data = test::MakeTempDir("autoplay");
    auto run = test::RunProgram({"--headless", "--autoplay", "--data-dir", data.string(), "--events",
                                 "--seed", "3", "--levels", "4"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The -1 tells "no interstitial seen" apart from one shown before any level started, which
    // would give 0.
    int started = 0, passed = 0, interstitials = 0, startedAtInterstitial = -1;
    for (auto& e : run.Events()) {
        if (e["event"] == "level_started") ++started;
        if (e["event"] == "level_passed") ++passed;
        if (e["event"] == "ad_shown" && e["format"] == "interstitial") {
            ++interstitials;
            // Relies on the log being in order: the count at this moment is the number of starts
            // before the advertisement. Starts 1, 2 and 3 come first, so it records 3, and the
            // fourth start comes after it.
            startedAtInterstitial = started;
        }
    }
    EXPECT_EQ(passed, 4) << run.out;
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(startedAtInterstitial, 3) << "gameCount 3 shows one; 1 and 2 load the map at once";
    EXPECT_EQ(run.FirstEvent("exit")["reason"], "levels");
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace plovane

namespace plovane {
namespace {

// A failed level skipped through a rewarded advertisement of the sandbox network loads the next map.
TEST(Program, AFailedLevelSkippedThroughARewardedAdLoadsTheNextMap) {
    auto data = test::MakeTempDir("skip");
    auto run = test::RunProgram({"--headless", "--stage", "rewarded-ad", "--data-dir", data.string(),
                                 "--events", "--seed", "1", "--seconds", "20"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Keeps just the four kinds of event that tell the story. Comparing the whole list then checks
    // order and number together: a second failure or another advertisement would break it.
    std::vector<std::string> order;
    for (auto& e : run.Events()) {
        std::string name = e["event"];
        if (name == "level_failed" || name == "ad_shown" || name == "ad_closed" || name == "level_passed")
            order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"level_failed", "ad_shown", "ad_closed", "level_passed"}))
        << run.out;
    auto shown = run.FirstEvent("ad_shown");
    EXPECT_EQ(shown["format"], "rewarded");
    EXPECT_EQ(shown["reward"], "Skip");
    EXPECT_EQ(run.FirstEvent("ad_closed")["earned"], true);
    auto passed = run.FirstEvent("level_passed");
    EXPECT_EQ(passed["skipped"], true);
    // Builds the scene name from the event's own number, so a next_map of 2 looks for "Map2" and
    // the test does not depend on which map follows.
    std::string next = "Map" + std::to_string(passed["next_map"].get<int>());
    int loadsOfNext = 0;
    for (auto& e : run.Events())
        if (e["event"] == "scene_loaded" && e["scene"] == next) ++loadsOfNext;
    // Exactly one load: 0 would mean the skip led nowhere, 2 that the map was loaded twice.
    EXPECT_EQ(loadsOfNext, 1);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace plovane
