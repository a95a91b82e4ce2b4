// What the UI pass draws beyond images and texts: scroll views clipping their content, model views
// showing a 3D node in their rectangle, particle effects on screen canvases. Frames of the window
// fixture (540 × 960) read back.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/window/window_rendering.h"
#include "platform/scene/particle_effect.h"
#include "platform/ui/model_view.h"
#include "platform/ui/scroll_view.h"

namespace plovane {
namespace {

using test::Rgb;
using test::WindowRendering;

class UiPassRendering : public WindowRendering {
  protected:
    /// A node without a picture filling the anchors' part of its parent.
    Node* AddRect(Node* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax) {
        Node* n = parent->CreateChild(name);
        n->AddComponent<UiRect>(
            UiRectDef{.anchorMin = anchorMin, .anchorMax = anchorMax, .sizeDelta = {0, 0}});
        return n;
    }
    /// Pixels of the last frame, every second column and row, that pass `is`, inside `area` (screen
    /// pixels) or, with `inside` false, outside it.
    int Count(Rect area, const std::function<bool(Rgb)>& is, bool inside = true) const {
        int n = 0;
        for (int y = 0; y < h_; y += 2)
            for (int x = 0; x < w_; x += 2)
                if (area.Contains({float(x), float(y)}) == inside && is(At(x, y))) ++n;
        return n;
    }
    int CountOutside(Rect area, const std::function<bool(Rgb)>& is) const { return Count(area, is, false); }
    static bool Magenta(Rgb c) { return c.r > 60 && c.b > 60 && c.r > 2 * c.g && c.b > 2 * c.g; }
};

TEST_F(UiPassRendering, ClipsAScrollViewsContentToItsViewportAndNestedViewsToBothViewports) {
    Node* canvas = AddCanvas();
    // The scroll view covers x 135 … 405, y 240 … 720; its viewport is its lower half (y up to 480).
    Node* scroll = AddRect(canvas, "Scroll", {0.25f, 0.25f}, {0.75f, 0.75f});
    Node* viewport = AddRect(scroll, "Viewport", {0, 0}, {1, 0.5f});
    Node* content = AddRect(viewport, "Content", {0, 0}, {1, 1});
    auto* outer = scroll->AddComponent<ScrollView>();
    outer->SetViewport(viewport);
    outer->SetContent(content);
    // Red from the viewport's middle to half a viewport past its right edge, and beyond it up and down.
    AddImage(content, {0.5f, -0.5f}, {1.5f, 1.5f}, test::kRed);
    // A scroll view inside the content whose viewport (x 135 … 270, y 240 … 720) reaches above the
    // outer one; its green content overflows it on every side.
    Node* inner = AddRect(content, "Inner", {0, 0}, {0.5f, 2});
    Node* innerContent = AddRect(inner, "Content", {0, 0}, {1, 1});
    inner->AddComponent<ScrollView>()->SetContent(innerContent);
    AddImage(innerContent, {-0.5f, -0.5f}, {1.5f, 1.5f}, {0, 1, 0, 1});
    // Drawn after the scroll view, over the area it clips away: not clipped.
    AddImage(canvas, {0.8f, 0.3f}, {1, 0.4f}, {0, 0, 1, 1});
    Render();

    auto sky = [](int y) { return Expected(SkyAt(y)); };
    struct Probe {
        int x, y;
        Rgb expected;
        const char* where;
    };
    for (const Probe& p : {Probe{300, 300, {255, 0, 0}, "red inside the viewport"},
                           Probe{402, 477, {255, 0, 0}, "red at the viewport's top right corner"},
                           Probe{408, 300, sky(300), "red's part right of the viewport"},
                           Probe{300, 237, sky(237), "red's part below the viewport"},
                           Probe{300, 483, sky(483), "red's part above the viewport"},
                           Probe{140, 250, {0, 255, 0}, "green inside both viewports"},
                           Probe{265, 475, {0, 255, 0}, "green at both viewports' corner"},
                           Probe{130, 300, sky(300), "green's part left of both viewports"},
                           Probe{200, 490, sky(490), "green inside its own viewport, above the outer"},
                           Probe{500, 336, {0, 0, 255}, "a later sibling over the clipped area"}})
        ExpectNear(At(p.x, p.y), p.expected, 3, p.where);
}

TEST_F(UiPassRendering, ShowsAModelViewsTargetFramedInItsRectangleAndNowhereElse) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    // The model stands right ahead of the main camera: only the model view may draw it.
    Node* model = f_.root->CreateChild("SkinModel");
    model->SetPosition({0, 0, 6});
    Node* body = model->CreateChild("Body");
    body->SetLocalPosition({0, 1, 0});  // its feet at the model's origin
    body->AddComponent<MeshRenderer>(MeshRendererDef{.size = {1, 2, 1}, .color = {0.9f, 0.1f, 0.9f, 1}});
    AddBox({1, -1, 6}, {1, 1, 1}, {0.1f, 0.8f, 0.1f, 1});  // the rest of the world is still drawn
    Node* canvas = AddCanvas();
    // x 27 … 243, y 48 … 288 on the screen.
    Node* holder = AddImage(canvas, {0.05f, 0.05f}, {0.45f, 0.3f}, {1, 1, 1, 1});
    holder->AddComponent<ModelView>(ModelViewDef{.target = "Root/SkinModel", .spinDegreesPerSecond = 40});
    const Rect rect{27, 48, 216, 240};
    Render();

    EXPECT_GT(Count(rect, Magenta), 1000);
    EXPECT_EQ(CountOutside(rect, Magenta), 0) << "drawn outside its rectangle or by the main camera";
    Camera* camera = Camera::MainOrNull();
    Rgb green = At(camera->WorldToScreenPoint({1, -1, 5.5f}));
    EXPECT_GT(green.g, 2 * green.r) << "the other box, through the main camera";
    // Framed: the model is centred and fills about 80 % of the rectangle's height.
    int top = -1, bottom = -1;
    for (int y = 48; y < 288; ++y)
        if (Magenta(At(135, y))) top = y, bottom = bottom < 0 ? y : bottom;
    ASSERT_GE(bottom, 0);
    EXPECT_NEAR(float(top - bottom) / 240, 0.8f, 0.1f);
    EXPECT_NEAR(float(top + bottom) / 2, 168, 12);
    ExpectNear(At(30, 168), {255, 255, 255}, 3, "the holder's picture beside the model");

    holder->SetActive(false);  // the shop closed: the model stays out of the world
    Render();
    EXPECT_EQ(Count({0, 0, 540, 960}, Magenta), 0);
}

TEST_F(UiPassRendering, DrawsAParticleEffectOnAScreenCanvasAroundItsNodeUnderLaterSiblings) {
    AddCamera({0, 0, -8}, {0, 0, 0});  // a world burst at the nodes' origin would show mid-screen
    Node* canvas = AddCanvas();
    // Centred on (135, 240).
    Node* node = AddRect(canvas, "Effect", {0.2f, 0.2f}, {0.3f, 0.3f});
    auto* effect = node->AddComponent<ParticleEffect>(
        ParticleEffectDef{.count = 150, .speed = 6, .size = 0.3f, .color = {1, 0, 1, 1}});
    AddImage(canvas, {0, 0}, {0.25f, 1}, {0, 0, 1, 1});  // a later sibling over its left part
    effect->Play();
    f_.Frames(30);  // 0.5 s: spread out, not yet fading
    Render();

    const Rect around{135, 100, 200, 280};  // right of the cover, up to some 200 pixels out
    EXPECT_GT(Count(around, Magenta), 300);
    EXPECT_EQ(CountOutside(around, Magenta), 0) << "under the cover, or drawn by the 3D pass";
}

}  // namespace
}  // namespace plovane
