/*
 * Checks the stair pieces carried in the backpack columns: they stay out of the physics world
 * while carried, and a killed piece goes back to its parking node, inactive and with its body
 * reset.
 */
#include "runner/knapsack_stair.h"

#include <gtest/gtest.h>

#include "support/runner_scene.h"

namespace plovane {
namespace {

using test::RunnerScene;

Node* Column(RunnerScene& s, const char* name) {
    return s.player().playerKnapsack.Resolve()->FindOrNull(name);
}

// The object count is taken after the run has started, so only the pieces could change it. Twelve
// pieces dealt to three columns in turn make four in each.
TEST(KnapsackStair, CarriedPiecesHaveTheirCollidersOffAndAddNothingToThePhysicsWorld) {
    RunnerScene s;
    s.Load();
    s.PressStart();
    s.Frames(2);
    const int objects = s.physics.objectCount();
    for (int i = 0; i < 12; ++i) s.player().AddToBackpack();
    s.Frames(30);  // the runner carries them along
    EXPECT_EQ(s.physics.objectCount(), objects);
    for (const char* name : {"Knapsack1", "Knapsack2", "Knapsack3"}) {
        Node* column = Column(s, name);
        ASSERT_EQ(column->childCount(), 4);
        for (auto& piece : column->children()) EXPECT_FALSE(piece->GetComponent<BoxCollider>()->enabled());
    }
}

TEST(KnapsackStair, KillCurrentParksThePieceAsAKinematicTriggerAndLowersTheCounter) {
    RunnerScene s;
    s.Load();
    for (int i = 0; i < 3; ++i) s.player().AddToBackpack();
    s.Frames(1);  // the pieces find their parts when they start
    // Three pieces make one per column, so this column is empty afterwards.
    Node* piece = Column(s, "Knapsack2")->children().back().get();
    // Both flags are first set to the opposite of what is expected, so the checks below can pass
    // only if KillCurrent sets them.
    piece->GetComponent<BoxCollider>()->SetTrigger(false);
    piece->GetComponent<RigidBody>()->SetKinematic(false);
    piece->GetComponent<KnapsackStair>()->KillCurrent();
    EXPECT_TRUE(piece->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(piece->GetComponent<RigidBody>()->isKinematic());
    EXPECT_EQ(s.player().curStairNum, 2);
    EXPECT_EQ(Column(s, "Knapsack2")->childCount(), 0);
    EXPECT_EQ(piece->parent(), s.scene().FindOrNull("KnapsackSpawn"));
    EXPECT_FALSE(piece->activeSelf());
}

}  // namespace
}  // namespace plovane
