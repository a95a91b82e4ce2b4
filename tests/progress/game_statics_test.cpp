/*
 * Fills the static progress state inside an inner scope that owns an engine, then reads the same
 * statics after the scope to show that the engine's destruction put them back to their defaults.
 */
#include "progress/game_statics.h"

#include <gtest/gtest.h>

#include "progress/config.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "support/test_scene.h"
#include "ui/save_failure_banner.h"

namespace plovane {
namespace {

TEST(GameStatics, TheGameStaticsGoWithTheEngineTheyWereFilledIn) {
    {
        test::EngineFixture f;
        f.root->AddComponent<GameManager>();
        LocalData::HandleCoin(70, "test");
        LocalData::SetCurMap(12);
        LocalData::SetUnlockRoleSkin(0, 3);
        Config::ApplyLanguageName("Chinese");
        Config::adIsRelease = false;
        SaveFailureBanner::ReportFailure();
        // These checks prove the values really changed first; without them the checks after the
        // scope would also pass on statics that had stayed at their defaults.
        ASSERT_NE(GameManager::instance.Resolve(), nullptr);
        ASSERT_EQ(LocalData::coin, 70);
        ASSERT_TRUE(Config::languageIsChinese);
    }
    EXPECT_EQ(LocalData::coin, 0);
    EXPECT_EQ(LocalData::curMap, 0);
    EXPECT_TRUE(LocalData::unlockRoleSkin.empty());
    EXPECT_FALSE(Config::languageIsChinese);
    EXPECT_TRUE(Config::adIsRelease);
    EXPECT_FALSE(SaveFailureBanner::shownThisRun());
    EXPECT_EQ(GameManager::instance.id(), ObjectId{}) << "cleared, not only stale";
}

}  // namespace
}  // namespace plovane
