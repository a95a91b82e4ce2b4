#include "progress/local_data.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "progress/settings_data.h"

namespace plovane {
namespace {

class LocalDataTest : public testing::Test {
protected:
    void SetUp() override {
        Prefs::Attach(nullptr);
        Prefs::ResetMemory();
        LocalData::ResetForTests();
    }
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
    EXPECT_EQ(Prefs::GetString("PassLevel", ""), R"({"allMap":[],"level":[3,5,7]})");
    EXPECT_EQ(LocalData::curLevel, 5);
}

TEST_F(LocalDataTest, CoinsAreNotClamped) {
    LocalData::coin = 5000;
    LocalData::HandleCoin(-5000);
    EXPECT_EQ(LocalData::coin, 0);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 0);
    LocalData::HandleCoin(-3);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), -3);
}

TEST_F(LocalDataTest, UnlockListsHoldEachSkinIdOnce) {
    LocalData::GetUnlockRoleSkin(2, {0, 3});
    LocalData::GetUnlockRoleSkin(2, {0, 3});
    EXPECT_EQ(LocalData::unlockRoleSkin, (std::vector<int32_t>{18, 21}));
    LocalData::SetUnlockStairSkin(1, 4);
    LocalData::SetUnlockStairSkin(1, 4);
    EXPECT_EQ(LocalData::unlockStairSkin, std::vector<int32_t>{13});
}

TEST_F(LocalDataTest, ADamagedPassLevelReadsAsTheRecordInMemory) {
    for (const char* damaged : {"", "{", "[1,2]", R"({"allMap":"x"})", R"({"allMap":[1.5]})", "\xff\xfe"}) {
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
    EXPECT_EQ(JsonUtility::ToJson(SettingsData{true, false, true}), R"({"music":true,"sound":false,"haptic":true})");
    EXPECT_EQ(JsonUtility::ToJson(SettingsData{}), R"({"music":true,"sound":true,"haptic":true})");
    auto back = JsonUtility::FromJsonOr(R"({"haptic":false,"music":false,"sound":true})", SettingsData{});
    EXPECT_EQ(back, (SettingsData{false, true, false}));
    EXPECT_EQ(JsonUtility::FromJsonOr("not json", SettingsData{false, false, false}), (SettingsData{false, false, false}));
}

}  // namespace
}  // namespace plovane
