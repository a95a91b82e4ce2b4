/*
 * Checks how saved progress moves between Prefs and the static fields of LocalData. Methods such
 * as GetCurMap read the store, replace numbers the game cannot use and leave the result in memory;
 * SetPassLevel and HandleCoin change the memory and store it at once. The JSON form of the records
 * and the arithmetic that stops at the ends of the int range are covered too. Since LocalData's
 * state is static, each LocalDataTest works inside its own Engine.
 */
#include "progress/local_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "platform/scene/engine.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "progress/settings_data.h"

namespace plovane {
namespace {

class LocalDataTest : public testing::Test {
  protected:
    Engine engine_;  // a fresh in-memory store; LocalData is cleared when the engine goes
};

TEST_F(LocalDataTest, AFreshInstallReadsTheDefaults) {
    LocalData::GetCurGameCount();
    LocalData::GetCurMap();
    LocalData::GetCurSkin();
    LocalData::GetCoin();
    EXPECT_EQ(LocalData::coin, 0);
    EXPECT_EQ(LocalData::curRoleSkin, 0);
    EXPECT_EQ(LocalData::curStairSkin, 0);
    EXPECT_EQ(LocalData::curMap, 0);
    EXPECT_EQ(LocalData::curLevel, 1);
    EXPECT_EQ(LocalData::gameCount, 0);
    EXPECT_EQ(JsonUtility::ToJson(LocalData::_passlevel), R"({"allMap":[],"level":[]})");
    EXPECT_FALSE(Prefs::HasKey("PassLevel")) << "reading writes nothing";
}

TEST_F(LocalDataTest, PassingTheFirstRunMapKeepsAllMapAndAdvancesTheLevel) {
    LocalData::GetCurMap();
    for (int m = 1; m <= 75; ++m) LocalData::_passlevel.allMap.push_back(m);
    LocalData::SetPassLevel();
    EXPECT_EQ(LocalData::_passlevel.allMap.size(), 75u);
    // Map 0 is outside the rotation of 1 … 75: it joins the passed maps, but nothing leaves
    // allMap.
    EXPECT_EQ(LocalData::_passlevel.level, std::vector<int32_t>{0});
    EXPECT_EQ(LocalData::curLevel, 2);
    EXPECT_EQ(Prefs::GetInt("CurLevel", -1), 2);
    EXPECT_EQ(Prefs::GetString("PassLevel", "").substr(0, 16), R"({"allMap":[1,2,3)");
}

TEST_F(LocalDataTest, PassingTheOnlyRemainingMapEmptiesAllMap) {
    LocalData::_passlevel.allMap = {7};
    LocalData::_passlevel.level = {3, 5};
    LocalData::curMap = 7;
    LocalData::curLevel = 4;
    LocalData::SetPassLevel();
    // Passing moves 7 from allMap to the end of level. SetPassLevel does not refill the empty
    // list; GameManager's CreateMapData does that.
    EXPECT_EQ(Prefs::GetString("PassLevel", ""), R"({"allMap":[],"level":[3,5,7]})");
    EXPECT_EQ(LocalData::curLevel, 5);
}

TEST_F(LocalDataTest, CoinsAreNotClamped) {
    LocalData::coin = 5000;
    LocalData::HandleCoin(-5000);
    EXPECT_EQ(LocalData::coin, 0);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 0);
    // A balance below zero is kept and stored; only the ends of the int range limit it.
    LocalData::HandleCoin(-3);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), -3);
}

TEST_F(LocalDataTest, CountsStopAtTheEndOfTheIntRangeInsteadOfWrapping) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t from, add, expected;
    };
    // The limit can be reached exactly (kMax − 1 + 1) and left again (kMax − 1). kMax + kMax would
    // be 4294967294, far out of range, and is cut to 2147483647.
    for (const Case& c : {Case{kMax, 1, kMax}, Case{kMax - 1, 1, kMax}, Case{kMax, -1, kMax - 1},
                          Case{kMin, -1, kMin}, Case{kMax, kMax, kMax}, Case{5, 7, 12}})
        EXPECT_EQ(AddSaturating(c.from, c.add), c.expected) << c.from << " + " << c.add;

    LocalData::curLevel = kMax;
    LocalData::SetPassLevel();
    EXPECT_EQ(LocalData::curLevel, kMax) << "the level only grows";
    EXPECT_EQ(Prefs::GetInt("CurLevel", 0), kMax);

    LocalData::coin = kMax - 10;
    LocalData::HandleCoin(1000);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), kMax);
}

TEST_F(LocalDataTest, StoredNumbersTheGameCannotUseReadAsTheirDefaults) {
    Prefs::SetInt("CurLevel", -4);
    // From allMap, 0, 76, −1 and 2147483647 fall outside 1 … 75 and the second 5 is a repeat,
    // which leaves 5, 3 in stored order. The level list also accepts 0, because the first-run map
    // can have been passed.
    Prefs::SetString("PassLevel", R"({"allMap":[0,76,-1,5,5,3,2147483647],"level":[0,99,4,-2]})");
    for (int stored : {76, -3, 1000000}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt("CurMap", stored);
        LocalData::GetCurMap();
        EXPECT_EQ(LocalData::curMap, LocalData::kNoMap);
        EXPECT_EQ(LocalData::curLevel, 1);
        EXPECT_EQ(LocalData::_passlevel.allMap, (std::vector<int32_t>{5, 3})) << "out of 1 … 75, or repeated";
        EXPECT_EQ(LocalData::_passlevel.level, (std::vector<int32_t>{0, 4}));
    }
    Prefs::SetInt("CurMap", 75);
    LocalData::GetCurMap();
    EXPECT_EQ(LocalData::curMap, 75);
    Prefs::SetInt("GameCount", -9);
    LocalData::GetCurGameCount();
    EXPECT_EQ(LocalData::gameCount, 0);
}

TEST_F(LocalDataTest, AnUnknownMapIsDrawnFromTheRotationAndStored) {
    Prefs::SetInt("CurMap", 400);
    // 400 is dropped from the list as well, so 7 is the only map left to draw and the test needs
    // no random seed.
    Prefs::SetString("PassLevel", R"({"allMap":[400,7],"level":[]})");
    LocalData::GetCurMap();
    EXPECT_TRUE(LocalData::DrawMapIfUnknown());
    EXPECT_EQ(LocalData::curMap, 7);
    EXPECT_EQ(Prefs::GetInt("CurMap", -1), 7);
    EXPECT_FALSE(LocalData::DrawMapIfUnknown()) << "a known map stays";
}

TEST_F(LocalDataTest, AStoredUnsignedNumberBeyondTheIntRangeDoesNotWrap) {
    // 2^64 - 1 would read as -1 through a signed 64-bit conversion.
    PassLevel read;
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(R"({"allMap":[18446744073709551615]})", read));
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(R"({"allMap":[2147483648]})", read));
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(R"({"allMap":[1e999]})", read)) << "a number overflow";
    // The length is given so that the string keeps its NUL and two characters after it; built from
    // the literal alone it would end at the NUL and be valid JSON.
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(std::string("{\"allMap\":[1]}\0junk", 17), read));
    EXPECT_TRUE(JsonUtility::FromJsonOverwrite(R"({"allMap":[2147483647]})", read));
    EXPECT_EQ(read.allMap, std::vector<int32_t>{2147483647});
}

TEST_F(LocalDataTest, SkinIdsBeyondTheSkinsShownReadAsZero) {
    struct Case {
        int role, stair, roleAfter, stairAfter;
    };
    // With 18 skins the ids run from 0 to 17, so 17 is the last one kept.
    for (Case c : {Case{17, 17, 17, 17}, Case{18, 400, 0, 0}, Case{-1, -7, 0, 0}}) {
        LocalData::curRoleSkin = c.role;
        LocalData::curStairSkin = c.stair;
        LocalData::ForgetUnknownSkins(18, 18);
        EXPECT_EQ(LocalData::curRoleSkin, c.roleAfter);
        EXPECT_EQ(LocalData::curStairSkin, c.stairAfter);
    }
    LocalData::curRoleSkin = 30;
    LocalData::ForgetUnknownSkins(0, 0);
    EXPECT_EQ(LocalData::curRoleSkin, 30) << "no skins in the scene: nothing to check against";
}

TEST_F(LocalDataTest, CoinsStayWithinTheIntRangeAndEachChangeIsLogged) {
    std::FILE* log = std::tmpfile();
    EventLog::Enable(log);
    LocalData::coin = 2147483600;
    LocalData::HandleCoin(100, "victory");
    EXPECT_EQ(LocalData::coin, 2147483647);
    LocalData::HandleCoin(-150, "skin_draw");
    // Logging stops before the file is read, because the log and the reader share one FILE and its
    // position.
    EventLog::Disable();
    std::rewind(log);
    char line[512];
    std::vector<nlohmann::json> coins;
    while (std::fgets(line, sizeof line, log))
        if (auto j = nlohmann::json::parse(line); j["event"] == "coins") coins.push_back(j);
    std::fclose(log);
    ASSERT_EQ(coins.size(), 2u);
    // Only 2147483647 − 2147483600 = 47 of the 100 coins fit, and the log gives what was added,
    // not what was asked for.
    EXPECT_EQ(coins[0]["amount"], 47) << "what the total moved by";
    EXPECT_EQ(coins[0]["source"], "victory");
    EXPECT_EQ(coins[0]["total"], 2147483647);
    EXPECT_EQ(coins[1]["amount"], -150);
    EXPECT_EQ(coins[1]["total"], 2147483497);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), 2147483497);
}

TEST_F(LocalDataTest, UnlockListsHoldEachSkinIdOnce) {
    LocalData::GetUnlockRoleSkin(2, {0, 3});
    LocalData::GetUnlockRoleSkin(2, {0, 3});
    // An id is page × 9 + slot: 2 × 9 + 0 = 18 and 2 × 9 + 3 = 21. Asking twice adds nothing.
    EXPECT_EQ(LocalData::unlockRoleSkin, (std::vector<int32_t>{18, 21}));
    LocalData::SetUnlockStairSkin(1, 4);
    LocalData::SetUnlockStairSkin(1, 4);
    EXPECT_EQ(LocalData::unlockStairSkin, std::vector<int32_t>{13});
}

TEST_F(LocalDataTest, ADamagedPassLevelReadsAsTheRecordInMemory) {
    for (const char* damaged : {"", "{", "[1,2]", R"({"allMap":"x"})", R"({"allMap":[1.5]})", "\xff\xfe"}) {
        // Set again for each string, so a record that was cleared or half overwritten by a failed
        // read would show.
        LocalData::_passlevel = PassLevel{{4, 5}, {1}};
        Prefs::SetString("PassLevel", damaged);
        LocalData::GetCurMap();
        EXPECT_EQ(LocalData::_passlevel, (PassLevel{{4, 5}, {1}})) << damaged;
    }
    Prefs::SetString("PassLevel", R"({"allMap":[9],"level":[0]})");
    LocalData::GetCurMap();
    EXPECT_EQ(LocalData::_passlevel, (PassLevel{{9}, {0}}));
}

TEST(JsonRecords, WriteCompactFieldsInDeclarationOrder) {
    EXPECT_EQ(JsonUtility::ToJson(PassLevel{{2, 5, 7}, {0, 1}}), R"({"allMap":[2,5,7],"level":[0,1]})");
    EXPECT_EQ(JsonUtility::ToJson(SettingsData{true, false, true}),
              R"({"music":true,"sound":false,"haptic":true})");
    EXPECT_EQ(JsonUtility::ToJson(SettingsData{}), R"({"music":true,"sound":true,"haptic":true})");
    auto back = JsonUtility::FromJsonOr(R"({"haptic":false,"music":false,"sound":true})", SettingsData{});
    // Fields are matched by name when reading, so their order in the text does not matter; the
    // braces here list music, sound, haptic.
    EXPECT_EQ(back, (SettingsData{false, true, false}));
    // The fallback is all false, unlike the defaults, which shows that the caller's value comes
    // back.
    EXPECT_EQ(JsonUtility::FromJsonOr("not json", SettingsData{false, false, false}),
              (SettingsData{false, false, false}));
}

}  // namespace
}  // namespace plovane
