/*
 * Checks the projection from world points to screen pixels and the choice of the main camera. Each
 * test stands up its own engine through CameraFixture, which sets the screen size before a camera
 * exists, then places cameras on nodes under the root. Projection results go through ExpectScreen,
 * while the main-camera test switches nodes and components on and off and asks again after each
 * change.
 */
#include "platform/scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;

// A 540 × 960 portrait screen.
struct CameraFixture : EngineFixture {
    CameraFixture() { Canvas::SetScreenSize({540, 960}); }

    Camera* AddCamera(const std::string& name, Vec3 position, Vec3 euler,
                      const std::string& tag = "Untagged") {
        Node* n = root->CreateChild(name);
        n->SetTag(tag);
        n->SetPosition(position);
        n->SetEulerAngles(euler);
        return n->AddComponent<Camera>();
    }
};

// The tolerance of a twentieth of a pixel absorbs float rounding in the trigonometry.
void ExpectScreen(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.05f);
    EXPECT_NEAR(actual.y, expected.y, 0.05f);
}

TEST(Camera, MapsAPointStraightAheadToTheScreenCentreWhereverItStandsAndLooks) {
    struct Placement {
        Vec3 position, euler;
    };
    for (Placement p : {Placement{{0, 0, 0}, {0, 0, 0}}, Placement{{3, 7, -12}, {0, 0, 0}},
                        Placement{{1, 5, -4}, {25, 0, 0}}, Placement{{-2, 3, 8}, {35, 120, 0}},
                        Placement{{0, 0, 0}, {0, 270, 10}}}) {
        CameraFixture f;
        Camera* camera = f.AddCamera("Camera", p.position, p.euler);
        Vec3 ahead = camera->node().position() + camera->node().forward() * 9.0f;
        ExpectScreen(camera->WorldToScreenPoint(ahead), {270, 480});
    }
}

TEST(Camera, PutsPointsOnTheEdgeOfTheFieldOfViewOnTheScreenEdges) {
    CameraFixture f;
    Camera* camera = f.AddCamera("Camera", {0, 2, 0}, {0, 0, 0});
    const float d = 10, tanHalf = std::tan(30.0f * 3.14159265f / 180);  // the default 60° vertical
    ExpectScreen(camera->WorldToScreenPoint({0, 2 + d * tanHalf, d}), {270, 960});
    // The bottom edge is y = 0, so screen y grows upwards. At depth 10 the half-height is 10 * tan
    // 30° = 5.77 units.
    ExpectScreen(camera->WorldToScreenPoint({0, 2 - d * tanHalf, d}), {270, 0});
    // Across, the half-width is the aspect times the half-height: x right is screen right.
    ExpectScreen(camera->WorldToScreenPoint({d * tanHalf * 540 / 960, 2, d}), {540, 480});
    // Half of the half-width to the left: 270 - 270 / 2 = 135.
    ExpectScreen(camera->WorldToScreenPoint({-d * tanHalf * 540 / 960 / 2, 2, d}), {135, 480});
    EXPECT_FLOAT_EQ(camera->screenSize().x, 540);

    // Half of 90° has a tangent of 1, so at depth 10 the top edge lies 10 units above the axis.
    camera->SetFieldOfView(90);
    ExpectScreen(camera->WorldToScreenPoint({0, 2 + d, d}), {270, 960});
}

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCameraElseTheFirstActiveOne) {
    CameraFixture f;
    EXPECT_EQ(Camera::MainOrNull(), nullptr);
    Camera* side = f.AddCamera("Side", {}, {});
    EXPECT_EQ(Camera::MainOrNull(), side);
    Camera* main = f.AddCamera("Main", {}, {}, "MainCamera");
    f.AddCamera("OtherMain", {}, {}, "MainCamera");
    // The tag beats the earlier untagged camera, and between two tagged ones the earlier wins.
    EXPECT_EQ(Camera::MainOrNull(), main);

    main->node().SetActive(false);
    EXPECT_EQ(Camera::MainOrNull()->node().name(), "OtherMain");
    // Disabling the component rules a camera out just as deactivating its node does.
    Camera::MainOrNull()->SetEnabled(false);
    EXPECT_EQ(Camera::MainOrNull(), side);
    f.engine.Destroy(&side->node());
    // Destroy takes effect at the end of a frame, so one has to run before side is gone.
    f.Frames(1);
    EXPECT_EQ(Camera::MainOrNull(), nullptr);
    main->node().SetActive(true);
    EXPECT_EQ(Camera::MainOrNull(), main);
}

}  // namespace
}  // namespace plovane
