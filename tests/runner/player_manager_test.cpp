/*
 * Checks the backpack and the stair building of the runner. Pieces are dealt to three columns in
 * turn; holding the pointer gathers time, and once more than 0.055 s has built up a piece leaves
 * the fullest column and a step is laid. The tests drive this through Hold, Release and frames of
 * chosen length, then read the counter, the columns and the animator flags. A laid step is
 * followed further, through its wait and fall back to the pool.
 */
#include "runner/player_manager.h"

#include <gtest/gtest.h>

#include "support/runner_scene.h"

namespace plovane {
namespace {

using test::RunnerScene;

int Pieces(Node* column) {
    return column->childCount();
}

Node* Column(RunnerScene& s, const char* name) {
    return s.player().playerKnapsack.Resolve()->FindOrNull(name);
}

// With no pieces a hold gathers no time and the run animation goes on. Stopping a build sets Jump,
// so Jump staying false shows that the release stopped nothing.
TEST(PlayerManager, AnEmptyBackpackIgnoresThePointer) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    s.Frames(5);
    s.Hold();
    s.Frames(10);
    EXPECT_FALSE(s.anim().GetBool("Jump"));
    EXPECT_TRUE(s.anim().GetBool("Run"));
    s.Release();
    s.Frames(1);
    EXPECT_FALSE(s.anim().GetBool("Jump")) << "a release with an empty backpack does not stop a build";
    EXPECT_FLOAT_EQ(s.player().delaySeconds(), 0);
}

// Seven pieces over three columns give 3, 2, 2. The seventh is the third of the first column, and
// curKnapsack then names the column due for the eighth, counted from 1.
TEST(PlayerManager, BackpackAdditionsGoToTheColumnsInTurn) {
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 7; ++i) s.player().AddToBackpack();
    EXPECT_EQ(s.player().curStairNum, 7);
    EXPECT_EQ(Pieces(Column(s, "Knapsack1")), 3);
    EXPECT_EQ(Pieces(Column(s, "Knapsack2")), 2);
    EXPECT_EQ(Pieces(Column(s, "Knapsack3")), 2);
    Node* seventh = Column(s, "Knapsack1")->GetChildOrNull(2);
    EXPECT_NEAR(seventh->localPosition().y, 0.18f, 1e-6f);
    EXPECT_EQ(s.player().curKnapsack, 2);
}

TEST(PlayerManager, BuildsOneStepPerFrameHoweverLongTheFrame) {
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 6; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    // 0.2 s would be enough for three steps of 0.055 s.
    s.Frames(1, 0.2f);  // 0.2 s gathered: still one step
    EXPECT_EQ(s.player().curStairNum, 5);
    EXPECT_FLOAT_EQ(s.player().delaySeconds(), 0) << "the rest above one step is dropped";
}

TEST(PlayerManager, TheLastPieceStopsTheBuildAtOnce) {
    RunnerScene s;
    s.Load();
    s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    // The step is laid in the fourth frame, and the build has to end in that same frame, without
    // waiting for a release.
    s.Frames(4);  // 4/60 s > 0.055 s
    EXPECT_EQ(s.player().curStairNum, 0);
    EXPECT_TRUE(s.anim().GetBool("Jump"));
    EXPECT_FALSE(s.anim().GetBool("Run"));
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 1);
}

TEST(PlayerManager, TimeGatheredTowardAStepCarriesOverARelease) {
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 6; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    s.Frames(2, 0.02f);  // 0.04 s gathered
    s.Release();
    // The frame without a hold adds nothing to the 0.04 s.
    s.Frames(1, 0.02f);
    EXPECT_NEAR(s.player().delaySeconds(), 0.04f, 1e-6f);
    EXPECT_EQ(s.player().curStairNum, 6);
    s.Hold();
    // 0.04 + 0.014 = 0.054 s is just short of a step; the next 0.002 s takes it past 0.055 s.
    s.Frames(1, 0.014f);
    EXPECT_EQ(s.player().curStairNum, 6);
    s.Frames(1, 0.002f);
    EXPECT_EQ(s.player().curStairNum, 5) << "0.04 s carried over + 0.016 s lays the next step";
}

TEST(PlayerManager, TakesTheTopPieceOfTheFullestColumn) {
    RunnerScene s;
    s.Load();
    auto& pool = ObjectPool::Instance();
    // Fills a column directly, passing over the dealing in turn, so curStairNum has to be raised
    // by hand to match the pieces.
    auto fill = [&](const char* column, int n) {
        for (int i = 0; i < n; ++i) pool.KnapsackStairSpawn({0, 0, 0}, Column(s, column));
        s.player().curStairNum += n;
    };
    fill("Knapsack1", 3);
    fill("Knapsack2", 5);
    fill("Knapsack3", 4);
    s.PressStart();
    s.Hold();
    s.Frames(4);
    EXPECT_EQ(Pieces(Column(s, "Knapsack2")), 4);
    EXPECT_EQ(s.player().knapsacks()[0].Resolve(), Column(s, "Knapsack2"));
}

// The order among equal columns is part of what is checked. From A, B, C with 1, 1, 2, comparing A
// with B changes nothing, A with C exchanges them, and B with A changes nothing, which gives C, B,
// A. A sort that kept equals in place would give C, A, B and fail on the second entry.
TEST(PlayerManager, SortsColumnsByCompareExchangeOnStrictlyFewer) {
    RunnerScene s;
    s.Load();
    auto& pool = ObjectPool::Instance();
    pool.KnapsackStairSpawn({0, 0, 0}, Column(s, "Knapsack1"));
    pool.KnapsackStairSpawn({0, 0, 0}, Column(s, "Knapsack2"));
    pool.KnapsackStairSpawn({0, 0, 0}, Column(s, "Knapsack3"));
    pool.KnapsackStairSpawn({0, 0, 0}, Column(s, "Knapsack3"));
    s.player().curStairNum = 4;
    s.PressStart();
    s.Hold();
    s.Frames(4);  // A, B, C of 1, 1, 2 sort to C, B, A: C gives a piece
    EXPECT_EQ(Pieces(Column(s, "Knapsack3")), 1);
    EXPECT_EQ(s.player().knapsacks()[0].Resolve(), Column(s, "Knapsack3"));
    EXPECT_EQ(s.player().knapsacks()[1].Resolve(), Column(s, "Knapsack2"));
    s.Frames(4);  // 1, 1, 1: nothing exchanges; C again
    EXPECT_EQ(Pieces(Column(s, "Knapsack3")), 0);
}

// A step stands for 0.3 s of scaled time: 18 frames at scale 1, 9 at scale 2. A negative count
// stands for a step that never falls.
struct StepCase {
    float timeScale;
    int framesStanding;  // frames of 1/60 s the step stands before it falls
};

class LaidStep : public testing::TestWithParam<StepCase> {};

// For 18 frames the step is still kinematic after 16 and falling after 19; the margin covers the
// frame already spent on the release. The fall then takes 18 * 5 / 3 = 30 frames, or 0.5 s, with
// two to spare before the step has to be back in the pool.
TEST_P(LaidStep, StandsThenFallsThenReturnsToThePool) {
    const StepCase c = GetParam();
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 3; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    s.Frames(4);
    s.Release();
    s.Frames(1);  // the release stops the build and sets the time scale to 1
    s.engine.time().SetTimeScale(c.timeScale);
    const auto* steps = ObjectPool::Instance().PoolOrNull("Stair");
    ASSERT_NE(steps, nullptr);
    Node* step = (*steps)[0].Resolve();
    ASSERT_NE(step, nullptr);
    auto* body = step->GetComponent<RigidBody>();
    if (c.framesStanding < 0) {
        s.Frames(300);
        EXPECT_TRUE(step->activeSelf());
        EXPECT_TRUE(body->isKinematic()) << "at time scale 0 the step stays";
        return;
    }
    s.Frames(c.framesStanding - 2);
    EXPECT_TRUE(body->isKinematic());
    s.Frames(3);
    EXPECT_FALSE(body->isKinematic()) << "it falls";
    EXPECT_TRUE(step->activeSelf());
    s.Frames(c.framesStanding * 5 / 3 + 2);
    EXPECT_FALSE(step->activeSelf()) << "back in the pool";
    EXPECT_TRUE(body->isKinematic());
}

INSTANTIATE_TEST_SUITE_P(TimeScales, LaidStep,
                         testing::Values(StepCase{1, 18}, StepCase{2, 9}, StepCase{0, -1}));

TEST(PlayerManager, PickupMultiplierFollowsTheBuffs) {
    RunnerScene s;
    s.Load();
    Node* pickup = s.scene().CreateRoot("Pickup");
    pickup->SetTag("Stair");
    // With no buff running the multiplier is 1, which gives two pieces and a popup of "+ 1".
    s.player().OnTriggerEnter(*pickup);
    EXPECT_EQ(s.player().curStairNum, 2);
    s.Frames(1);
    auto popupText = [&] {
        const auto* popups = ObjectPool::Instance().PoolOrNull("AddStairNum");
        return popups->back().Resolve()->GetComponent<Text>()->text();
    };
    EXPECT_EQ(popupText(), "+ 1");
}

}  // namespace
}  // namespace plovane
