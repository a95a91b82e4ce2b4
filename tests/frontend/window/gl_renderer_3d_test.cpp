// The 3D pass on solids far larger than the view: one box as wide as a world's ground is lit as a
// small one is. Frames of the window fixture (540 × 960) read back.
#include <gtest/gtest.h>

#include <string>

#include "frontend/window/window_rendering.h"
#include "platform/scene/camera.h"

namespace plovane {
namespace {

using test::Rgb;
using test::WindowRendering;

TEST_F(WindowRendering, LightsABoxHundredsOfUnitsAcrossAsItLightsASmallOne) {
    struct Case {
        Vec3 size;
        const char* what;
    };
    const Color grey{0.7f, 0.7f, 0.7f, 1};
    Camera* camera = AddCamera({0, 4, 0}, {20, 0, 0});
    const Vec2 topAhead = camera->WorldToScreenPoint({0, 0, 6}),
               faceAhead = camera->WorldToScreenPoint({0, 3, 12});

    // The same top 6 ahead, and the same face 12 ahead, on boxes of every size.
    auto drawn = [&](Vec3 size) {
        Node* ground = AddBox({0, -size.y / 2, 6}, size, grey);
        Node* wall = AddBox({0, 3, 12 + size.z / 2}, {size.x, 8, size.z}, grey);
        Render();
        ground->SetActive(false);
        wall->SetActive(false);
        return std::pair{At(topAhead), At(faceAhead)};
    };
    auto [smallTop, smallFace] = drawn({12, 1, 12});
    ASSERT_GT(Brightness(smallTop), 3 * 100) << "the small box's top is lit";
    ASSERT_GT(Brightness(smallFace), 3 * 80) << "the small wall's face is lit";
    for (Case c :
         {Case{{300, 1, 300}, "300 across"}, Case{{1000, 1, 1000}, "1000 across"},
          Case{{300, 300, 300}, "300 on every side"}, Case{{2000, 0.2f, 2000}, "thin and 2000 across"}}) {
        auto [top, face] = drawn(c.size);
        ExpectNear(top, smallTop, 4, std::string("top of the box ") + c.what);
        ExpectNear(face, smallFace, 4, std::string("face of the wall ") + c.what);
    }
}

}  // namespace
}  // namespace plovane
