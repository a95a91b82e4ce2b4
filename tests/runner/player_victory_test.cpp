// The victory run: finish line, end box zone, victory platform, the orbit and the panel's timing.
#include <gtest/gtest.h>

#include <cmath>

#include "support/runner_scene.h"
#include "ui/menu_manager.h"

namespace plovane {
namespace {

using test::RunnerScene;

// Crossing the line marks the victory but leaves gamePlay on, so the runner can still reach the
// platform. The routine count is taken after the first crossing, so an unchanged count shows that
// the second started nothing.
TEST(PlayerVictory, TheFinishLineCountsOnceAndCompletesTheBar) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    Node* line = s.Tagged("Finish", "VictoryCollider");
    s.player().OnTriggerEnter(*line);
    EXPECT_TRUE(s.game().gameVictory);
    EXPECT_TRUE(s.game().isDone());
    EXPECT_TRUE(s.game().gamePlay) << "the run goes on";
    int routines = s.engine.routines().routineCount();
    s.player().OnTriggerEnter(*line);
    EXPECT_EQ(s.engine.routines().routineCount(), routines) << "a second finish line does nothing";
}

TEST(PlayerVictory, TheEndBoxZoneStopsTheRunAndTheBuild) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    // Set away from 1 so that the return to normal speed can be seen.
    s.engine.time().SetTimeScale(2);
    s.player().OnContactBegin(*s.Tagged("End", "VictoryEnd"));
    EXPECT_TRUE(s.player().endReward());
    EXPECT_FALSE(s.game().gamePlay);
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 1);
    EXPECT_TRUE(s.anim().GetBool("Jump"));
}

// Runs once without and once with the end zone touched before the landing. The level is recorded
// either way, but the box opens only in the second case.
TEST(PlayerVictory, LandingRecordsTheLevelOnceAndOpensTheBoxOnlyAfterTheEndZone) {
    for (bool endZone : {false, true}) {
        RunnerScene s;
        s.Load();
        for (int m = 1; m <= 75; ++m) LocalData::_passlevel.allMap.push_back(m);
        s.PressStart();
        // Both platforms and the box share this parent, which makes the box a sibling of the
        // platform that is landed on.
        Node* run = s.scene().CreateRoot("VictoryRun");
        Node* platform = s.Tagged("Platform", "Victory", run);
        Node* second = s.Tagged("Platform2", "Victory", run);
        Node* box = run->CreateChild("Box");
        box->AddComponent<Animator>(AnimatorDef{{{"open", "Open", ""}, {"closed", "", ""}}});
        if (endZone) s.player().OnContactBegin(*s.Tagged("End", "VictoryEnd"));
        s.player().OnContactBegin(*platform);
        EXPECT_EQ(LocalData::curLevel, 2);
        EXPECT_EQ(s.anim().state(), "dance");
        EXPECT_TRUE(s.playerNode().FindOrNull("VictoryEffects")->activeSelf());
        EXPECT_EQ(box->GetComponent<Animator>()->GetBool("Open"), endZone);
        // The new map's number is not predicted, only kept, to show that further landings do not
        // choose another. They touch both the second platform and the first one again.
        int map = LocalData::curMap;
        s.player().OnContactBegin(*second);  // a second platform must not pass another level
        s.player().OnContactBegin(*platform);
        EXPECT_EQ(LocalData::curLevel, 2);
        EXPECT_EQ(LocalData::curMap, map);
        EXPECT_EQ(LocalData::_passlevel.level.size(), 1u);
    }
}

TEST(PlayerVictory, TheOrbitTurnsBackAtEightyDegreesOfYaw) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    Node* camera = s.playerNode().FindOrNull("MainCamera");
    s.player().OnContactBegin(*s.Tagged("Platform", "Victory"));
    // The landing puts the camera at the victory placement (yaw 180); count steps relative to it.
    camera->SetLocalEulerAngles({15, 0, 0});
    float previousYaw = 0;
    int direction = 1, steps = 0;
    std::vector<int> reversals;
    // The frame limit ends the loop if the orbit stalls or never turns back; the size check after
    // it then fails.
    for (int frame = 0; frame < 1400 && reversals.size() < 3; ++frame) {
        s.Frames(1);
        float y = camera->localEulerAngles().y;
        // Brings the yaw from 0..360 to -180..180, so 359.25 reads as -0.75 and passing zero does
        // not look like a reversal.
        if (y > 180) y -= 360;
        if (std::fabs(y - previousYaw) < 1e-4f) continue;  // no orbit step this frame
        ++steps;
        int now = y > previousYaw ? 1 : -1;
        if (now != direction) reversals.push_back(steps);
        direction = now;
        previousYaw = y;
    }
    ASSERT_EQ(reversals.size(), 3u);
    // Reversed after the 107th step (yaw 80.25): the 108th step goes back.
    EXPECT_EQ(reversals[0], 108);
    EXPECT_EQ(reversals[1] - reversals[0], 214);
    EXPECT_EQ(reversals[2] - reversals[1], 214);
}

// 110 frames are about 1.83 s, so the panel is still closed when the end zone is touched; 12 more
// pass the 2 s. The payout has to include the box reward, which shows that it is worked out on
// opening and not on landing.
TEST(PlayerVictory, ThePanelOpensTwoSecondsAfterLandingWithTheEndRewardOfThatMoment) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    Node* canvas = s.scene().FindOrNull("Canvas");
    auto* menu = canvas->AddComponent<MenuManager>();
    (void)menu;
    s.player().OnContactBegin(*s.Tagged("Platform", "Victory"));
    s.Frames(110);
    EXPECT_FALSE(MenuManager::UI.Resolve()->getCoinNum() > 0);
    s.player().OnContactBegin(*s.Tagged("End", "VictoryEnd"));  // reached before the 2 s are over
    s.Frames(12);
    int payout = MenuManager::UI.Resolve()->getCoinNum();
    EXPECT_GE(payout, 230) << "the box reward counts as it stands when the panel opens";
    EXPECT_FALSE(s.game().gamePlay);
}

}  // namespace
}  // namespace plovane

namespace plovane {
namespace {

// The order matters: the same wall touched before the landing would end the run.
TEST(PlayerVictory, AnObstacleAfterTheLandingNoLongerKills) {
    test::RunnerScene s;
    s.Load();
    s.PressStart();
    Node* platform = s.scene().CreateRoot("Platform");
    platform->SetTag("Victory");
    s.player().OnContactBegin(*platform);
    Node* wall = s.scene().CreateRoot("Wall");
    wall->SetTag("Obstacle");
    s.player().OnContactBegin(*wall);
    EXPECT_FALSE(s.game().gameOver) << "the level was passed; it cannot be failed as well";
    EXPECT_NE(s.anim().state(), "die");
}

}  // namespace
}  // namespace plovane
