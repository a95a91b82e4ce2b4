// The whole game through gift levels: the built-in player goes through the reward room and the skin
// shop, and what the store holds afterwards agrees with what the event log said.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/run_program.h"

namespace plovane {
namespace {

using test::MakeTempDir;
using test::RunProgram;

TEST(RewardsProgram, TwentyFiveLevelsPassTheGiftLevelsThroughTheRoomAndTheStoreAgreesWithTheLog) {
    auto data = MakeTempDir("rewards");
    auto run = RunProgram({"--headless", "--autoplay", "--levels", "25", "--seed", "5", "--events",
                           "--data-dir", data.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    int results = 0, rooms = 0;
    std::set<int> levelsBeforeRoom;
    int lastPassed = 0;
    std::map<std::string, std::set<int>> unlocked;  // kind → skin ids
    std::map<std::string, nlohmann::json> lastPref;
    std::map<std::string, int> selected;
    for (auto& e : run.Events()) {
        const std::string name = e["event"];
        if (name == "level_passed" || name == "level_failed") ++results;
        if (name == "level_passed") lastPassed = e["level"];
        if (name == "panel" && e["name"] == "Reward") {
            ++rooms;
            levelsBeforeRoom.insert(lastPassed);
        }
        if (name == "skin_unlocked") unlocked[e["kind"]].insert(e["id"].get<int>());
        if (name == "skin_selected") selected[e["kind"]] = e["id"];
        if (name == "pref") lastPref[e["key"]] = e["value"];
    }
    EXPECT_EQ(results, 25);
    EXPECT_EQ(levelsBeforeRoom, (std::set<int>{10, 20})) << "the rooms follow the gift levels";
    EXPECT_FALSE(unlocked.empty()) << "the built-in player bought at least one skin";

    auto stored = test::StoredPrefs(data / "prefs.sqlite3");
    // Every page record holds the skins the log reported (slot 0 of page 0 is everybody's).
    for (auto& [kind, ids] : unlocked) {
        const std::string prefix = kind == "role" ? "Role_" : "Stair_";
        for (int id : ids) {
            auto record = nlohmann::json::parse(stored[prefix + std::to_string(id / 9)]);
            auto slots = record["unLuckData"].get<std::vector<int>>();
            EXPECT_NE(std::find(slots.begin(), slots.end(), id % 9), slots.end()) << kind << " skin " << id;
        }
    }
    for (auto& [kind, id] : selected) {
        EXPECT_EQ(stored[kind == "role" ? "RoleSkin" : "StairSkin"], std::to_string(id));
    }
    for (const char* key : {"GameCoin", "CurLevel", "RoleSkin", "StairSkin"}) {
        if (!lastPref.count(key)) continue;
        EXPECT_EQ(stored[key], lastPref[key].dump()) << key;
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace plovane
