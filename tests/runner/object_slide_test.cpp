#include "runner/object_slide.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

TEST(ObjectSlide, GoesToAndFroAlongItsAxisTurningBackAtEitherEndWithoutLosingTheOvershoot) {
    test::EngineFixture f;
    Node* parent = f.root->CreateChild("Floor");
    parent->SetLocalEulerAngles({0, 90, 0});  // the axis is in the parent's space, not the world's
    Node* block = parent->CreateChild("Block");
    block->SetLocalPosition({0, 0.5f, 2});
    auto* slide = block->AddComponent<ObjectSlide>();
    slide->axis = {2, 0, 0};  // only its direction counts
    slide->distance = 1;
    slide->speed = 0.3f;
    f.Frames(1);  // the first enable, then one step
    // Steps of 0.3: 0.3, 0.6, 0.9, then 1.2 bounces to 0.8, on down to -1.2 bouncing to -0.8.
    const float expected[] = {0.6f, 0.9f, 0.8f, 0.5f, 0.2f, -0.1f, -0.4f, -0.7f, -1.0f, -0.7f};
    for (float offset : expected) {
        f.Frames(1);
        ASSERT_NEAR(slide->offset(), offset, 1e-4);
        EXPECT_NEAR(block->localPosition().x, offset, 1e-4) << "along the parent's x";
        EXPECT_NEAR(block->localPosition().y, 0.5f, 1e-5) << "only along the axis";
        EXPECT_NEAR(block->localPosition().z, 2, 1e-5);
    }
}

}  // namespace
}  // namespace plovane
