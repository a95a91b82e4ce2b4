// The program killed at the worst moments for the player's coins: right after a draw in the shop has
// named its prize, right after a box of the reward room has opened. What was decided is in the store,
// paid for, and the room opens again at the next start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/watched_run.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

/// A store with `values`, in the table the game makes.
void SeedStore(const fs::path& data, const std::map<std::string, int>& values) {
    fs::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
    for (auto& [key, value] : values)
        sql += "INSERT INTO prefs VALUES('" + key + "', " + std::to_string(value) + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::vector<std::string> Args(const fs::path& dir, uint32_t seed) {
    std::ofstream(dir / "settings.json") << "{}";
    return {"--headless",
            "--autoplay",
            "--events",
            "--seed",
            std::to_string(seed),
            "--data-dir",
            (dir / "data").string(),
            "--settings",
            (dir / "settings.json").string()};
}

/// The slots of every page record of `kind` ("Role_" or "Stair_") in the store, as skin ids.
std::vector<int> StoredSkins(std::map<std::string, std::string>& stored, const std::string& kind) {
    std::vector<int> ids;
    for (auto& [key, value] : stored) {
        if (key.rfind(kind, 0) != 0) continue;
        const int page = std::stoi(key.substr(kind.size()));
        const nlohmann::json record = nlohmann::json::parse(value);
        for (int slot : record["unLuckData"]) ids.push_back(page * 9 + slot);
    }
    return ids;
}

TEST(KillInsideProgram, AKillRightAfterADrawNamesItsPrizeLeavesThePrizeAndThePricePaid) {
    const fs::path dir = test::MakeTempDir("kill-draw");
    SeedStore(dir / "data", {{"GameCoin", 20000}});
    const auto run =
        test::RunWatched({.args = Args(dir, 5), .onEvent = [](pid_t, const nlohmann::json& event) {
                              return !(event["event"] == "skin_unlocked" && event["source"] == "draw");
                          }});
    ASSERT_EQ(run.signal, SIGKILL) << "killed at the prize: " << run.err;
    const nlohmann::json prize = run.Named("skin_unlocked").back();
    nlohmann::json paid;
    for (const nlohmann::json& coins : run.Named("coins"))
        if (coins["source"] == "skin_draw") paid = coins;
    ASSERT_FALSE(paid.is_null()) << "the price's line comes before the prize's";
    EXPECT_EQ(paid["amount"], -5000);

    auto stored = test::StoredPrefs(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(stored["GameCoin"], std::to_string(run.Named("coins").back()["total"].get<int>()));
    EXPECT_EQ(stored["GameCoin"], std::to_string(paid["total"].get<int>()));
    const std::vector<int> owned = StoredSkins(stored, prize["kind"] == "role" ? "Role_" : "Stair_");
    EXPECT_NE(std::find(owned.begin(), owned.end(), prize["id"].get<int>()), owned.end()) << prize;
    fs::remove_all(dir);
}

TEST(KillInsideProgram, AKillRightAfterABoxOpensLeavesItsCoinsStoredAndTheRoomOpensAgain) {
    const fs::path dir = test::MakeTempDir("kill-room");
    SeedStore(dir / "data", {{"CurLevel", 10}});  // the next level passed is a gift level
    const auto run =
        test::RunWatched({.args = Args(dir, 8), .onEvent = [](pid_t, const nlohmann::json& event) {
                              return event["event"] != "reward_box";
                          }});
    ASSERT_EQ(run.signal, SIGKILL) << "killed at the first box: " << run.err;
    const nlohmann::json box = run.Named("reward_box").back();
    auto stored = test::StoredPrefs(dir / "data" / "prefs.sqlite3");
    const std::vector<nlohmann::json> coins = run.Named("coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(stored["GameCoin"], std::to_string(coins.back()["total"].get<int>()));
    if (box["type"] == "Normal" || box["type"] == "Coin") {
        EXPECT_EQ(coins.back()["source"], "reward_box");
        EXPECT_EQ(coins.back()["amount"], box["result"]);
    }
    const nlohmann::json visit = nlohmann::json::parse(stored["RewardRoom"]);
    EXPECT_EQ(visit["keys"], 2);
    EXPECT_EQ(visit["opened"], 1);
    EXPECT_TRUE(visit["boxes"][box["index"].get<size_t>()]["opened"]);

    // The next start opens the room before anything else, with the box open and paid once.
    const auto next =
        test::RunWatched({.args = Args(dir, 9), .onEvent = [](pid_t, const nlohmann::json& event) {
                              return event["event"] != "panel" && event["event"] != "level_started";
                          }});
    ASSERT_FALSE(next.events.empty()) << next.err;
    EXPECT_EQ(next.events.back()["event"], "panel");
    EXPECT_EQ(next.events.back()["name"], "Reward");
    EXPECT_TRUE(next.Named("coins").empty()) << "nothing paid twice";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plovane
