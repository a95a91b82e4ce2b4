/*
 * Checks that the tween helpers drive the right property of a UI node, reach their end values and
 * stop when their target is destroyed. A test starts tweens on freshly built nodes, runs a number
 * of frames, 60 to the second, and compares the results. Tweens are reached through handles, which
 * can still be asked about after the tween itself has ended.
 */
#include "platform/ui/tween_helpers.h"

#include <gtest/gtest.h>

#include "platform/scene/tween_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;

void ExpectVec(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// A canvas on the default 1080 × 1920 screen (one pixel per reference unit).
struct TweenFixture : EngineFixture {
    Node* canvas;
    TweenFixture() {
        canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>();
    }
    UiRect* AddRect(Node* parent, Vec2 at) {
        return parent->CreateChild("R")->AddComponent<UiRect>(UiRectDef{.anchoredPosition = at});
    }
    // Gives null once the tween has ended, so look the handle up again after running frames
    // instead of keeping the pointer.
    Tween* Resolve(TweenHandle h) { return engine.tweens().Resolve(h); }
};

TEST(TweenHelpers, MoveUiNodesThroughTheirUiRectAndNeverTheirLocalPosition) {
    TweenFixture f;
    UiRect* panel = f.AddRect(f.canvas, {0, 0});
    UiRect* button = f.AddRect(&panel->node(), {300, 50});
    UiRect* title = f.AddRect(f.canvas, {0, 0});
    UiRect* coin = f.AddRect(f.canvas, {0, 0});

    TweenLocalX(&button->node(), 0, 0.75f);
    TweenAnchoredPosition(title, {0, 250}, 0.5f);
    TweenPosition(&coin->node(), {100, 1800, 7}, 0.5f);  // screen pixels; z means nothing here
    // 50 frames are about 0.83 seconds, longer than the slowest tween here at 0.75.
    f.Frames(50);
    // Only x was tweened; y keeps the 50 it started with.
    ExpectVec(button->anchoredPosition(), {0, 50});
    ExpectVec(title->anchoredPosition(), {0, 250});
    ExpectVec(coin->WorldPosition(), {100, 1800});
    for (UiRect* r : {button, title, coin}) EXPECT_EQ(r->node().localPosition(), (Vec3{}));
}

TEST(TweenHelpers, ScaleAndFadeTheirTargets) {
    TweenFixture f;
    UiRect* rect = f.AddRect(f.canvas, {0, 0});
    Node& node = rect->node();
    auto* image = node.AddComponent<Image>(ImageDef{.color = {1, 0, 0, 0}, .fillAmount = 0});
    auto* group = node.AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0});

    TweenHandle pulse = TweenScale(&node, 1.15f, 0.5f);
    // Two yoyo loops of half a second go from 1 up to 1.15 and back, one second in all. The linear
    // ease makes the value at 15 frames predictable: 1 + 0.15 / 2 = 1.075.
    f.Resolve(pulse)->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    TweenAlpha(image, 1, 0.5f);
    TweenAlpha(group, 1, 0.5f);
    TweenFill(image, 0.6f, 0.5f);
    f.Frames(15);  // a quarter second: half way up, linear
    EXPECT_NEAR(node.localScale().x, 1.075f, 1e-3f);
    // 75 frames in all, or 1.25 seconds: every tween so far is over, so the colour tween below has
    // the image's colour to itself.
    f.Frames(60);
    EXPECT_EQ(node.localScale(), (Vec3{1, 1, 1})) << "and back down";
    // The red stays as it was: fading changes the alpha alone.
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.6f);

    TweenColor(image, {0, 0, 1, 0.5f}, 0.2f);
    // 0.2 seconds are 12 frames, so 15 are enough.
    f.Frames(15);
    EXPECT_EQ(image->color(), (Color{0, 0, 1, 0.5f}));
}

TEST(TweenHelpers, EndWithTheNodeTheyMove) {
    TweenFixture f;
    UiRect* rect = f.AddRect(f.canvas, {0, 0});
    auto* image = rect->node().AddComponent<Image>();
    TweenHandle move = TweenAnchoredPosition(rect, {500, 0}, 1);
    TweenHandle fade = TweenAlpha(image, 0, 1);
    Node* plain = f.root->CreateChild("Plain");
    TweenHandle spin = TweenLocalY(plain, 3, 1);
    // The tweens last a second, and only 7 of its 60 frames run in this test. They cannot have
    // finished by themselves, so a null below comes from the destroyed node.
    f.Frames(5);
    f.engine.Destroy(&rect->node());
    f.engine.Destroy(plain);
    f.Frames(2);
    EXPECT_EQ(f.Resolve(move), nullptr);
    EXPECT_EQ(f.Resolve(fade), nullptr);
    EXPECT_EQ(f.Resolve(spin), nullptr);
    // A null target gives a null handle and starts no tween.
    EXPECT_TRUE(TweenScale(static_cast<Node*>(nullptr), 2.0f, 1).IsNull());
}

}  // namespace
}  // namespace plovane
