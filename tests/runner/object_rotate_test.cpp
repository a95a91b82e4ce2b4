/*
 * Checks that the spinner turns its node by speed degrees a frame about rotateAngle, and that both
 * can change while it runs.
 */
#include "runner/object_rotate.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// Three frames of 10 make 30 degrees, then two of -5 bring it back to 20. The last turn is
// multiplied on the right, so it is about the node's own x axis as already turned, not the
// parent's.
TEST(ObjectRotate, TurnsByItsSpeedEachFrameAndFollowsAChangeOfSpeedOrAxis) {
    test::EngineFixture f;
    Node* coin = f.root->CreateChild("Coin");
    auto* spin = coin->AddComponent<ObjectRotate>();
    spin->speed = 10;
    f.Frames(3);
    EXPECT_NEAR(Quat::Angle(coin->localRotation(), Quat::AngleAxis(30, {0, 1, 0})), 0, 1e-2f);
    spin->speed = -5;  // a spinner slowed and turned back
    f.Frames(2);
    EXPECT_NEAR(Quat::Angle(coin->localRotation(), Quat::AngleAxis(20, {0, 1, 0})), 0, 1e-2f);
    spin->rotateAngle = {1, 0, 0};
    spin->speed = 90;
    f.Frames(1);
    const Quat expected = Quat::AngleAxis(20, {0, 1, 0}) * Quat::AngleAxis(90, {1, 0, 0});
    EXPECT_NEAR(Quat::Angle(coin->localRotation(), expected), 0, 1e-2f) << "about the new axis";
}

}  // namespace
}  // namespace plovane
