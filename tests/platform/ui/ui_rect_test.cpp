#include "platform/ui/ui_rect.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

void ExpectVec(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// A 540 × 960 screen: scale factor 0.5, so the canvas is 1080 × 1920 reference units.
struct HalfScreenCanvas : EngineFixture {
    Node* canvas;

    HalfScreenCanvas() {
        Canvas::SetScreenSize({540, 960});
        canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>();
    }

    UiRect* Add(Node* parent, const UiRectDef& def) {
        return parent->CreateChild("R")->AddComponent<UiRect>(def);
    }
};

TEST(Canvas, IsTenEightyReferenceUnitsWideOnEveryScreen) {
    EngineFixture f;
    Node* canvas = f.root->CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    auto* rect = canvas->AddComponent<UiRect>(UiRectDef{.sizeDelta = {5, 5}});  // a canvas ignores its own
    for (Vec2 screen : {Vec2{540, 960}, Vec2{1080, 2400}, Vec2{720, 1280}}) {
        Canvas::SetScreenSize(screen);
        ExpectVec(rect->size(), {1080, screen.y * 1080 / screen.x});
        ExpectRect(rect->WorldRect(), {0, 0, screen.x, screen.y});
    }
}

struct LayoutCase {
    const char* name;
    UiRectDef def;
    Vec2 size;    // reference units
    Rect screen;  // pixels on the 540 × 960 screen
};

class RectLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleByAnchorsPivotAndSizeDelta) {
    HalfScreenCanvas f;
    UiRect* rect = f.Add(f.canvas, GetParam().def);
    ExpectVec(rect->size(), GetParam().size);
    ExpectRect(rect->WorldRect(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    OnAHalfSizeScreen, RectLayout,
    testing::Values(
        // Centre anchors: the pivot is 100 × 200 units from the centre (270, 480) px.
        LayoutCase{"PointAnchorsAtTheCentre",
                   {.anchoredPosition = {100, 200}, .sizeDelta = {200, 100}},
                   {200, 100},
                   {270, 555, 100, 50}},
        // Stretched to the canvas minus a 20-unit margin left and right, 50 top and bottom.
        LayoutCase{"StretchedWithMargins",
                   {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-40, -100}},
                   {1040, 1820},
                   {10, 25, 520, 910}},
        // Top-left corner, pivot at its own top-left, 30 right and 40 down.
        LayoutCase{"TopLeftCorner",
                   {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .anchoredPosition = {30, -40}},
                   {100, 100},
                   {15, 890, 50, 50}},
        // Stretched across the width only, at a quarter of the height.
        LayoutCase{"StretchedAcrossTheWidth",
                   {.anchorMin = {0, 0.25f}, .anchorMax = {1, 0.25f}, .sizeDelta = {0, 80}},
                   {1080, 80},
                   {0, 220, 540, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiRect, LaysAChildOutInItsParentsRectangle) {
    HalfScreenCanvas f;
    // A band 200 units high across the canvas middle; a child in its bottom-right corner.
    UiRect* band = f.Add(f.canvas, {.anchorMin = {0, 0.5f}, .anchorMax = {1, 0.5f}, .sizeDelta = {0, 200}});
    UiRect* corner = f.Add(
        &band->node(), {.anchorMin = {1, 0}, .anchorMax = {1, 0}, .pivot = {1, 0}, .sizeDelta = {100, 50}});
    ExpectRect(corner->WorldRect(), {490, 430, 50, 25});
    ExpectVec(corner->WorldPosition(), {540, 430});
    ExpectVec(corner->localPivotPosition(), {540, -100});
    // Anchors follow the parent when it changes.
    band->SetSizeDelta({0, 400});
    ExpectRect(corner->WorldRect(), {490, 380, 50, 25});
}

TEST(UiRect, ScalesTheDrawnRectangleAboutItsPivotWithEveryAncestorScale) {
    HalfScreenCanvas f;
    UiRect* panel = f.Add(f.canvas, {.sizeDelta = {400, 400}});
    UiRect* button =
        f.Add(&panel->node(), {.pivot = {0, 0}, .anchoredPosition = {100, 0}, .sizeDelta = {100, 40}});
    ExpectRect(button->WorldRect(), {320, 480, 50, 20});

    button->node().SetLocalScale({1.5f, 1.5f, 1});  // about its own pivot, its bottom-left corner
    ExpectRect(button->WorldRect(), {320, 480, 75, 30});
    EXPECT_TRUE(button->ContainsScreenPoint({390, 505}));

    panel->node().SetLocalScale({2, 2, 1});  // the panel's scale moves and scales the child too
    ExpectRect(button->WorldRect(), {370, 480, 150, 60});
    ExpectVec(button->size(), {100, 40});  // the layout size: scales are not applied

    panel->node().SetLocalScale({0, 0, 1});
    EXPECT_EQ(button->WorldRect().width, 0);
}

TEST(UiRect, MovesItsPivotToAScreenPointThroughItsAnchoredPosition) {
    HalfScreenCanvas f;
    UiRect* panel = f.Add(f.canvas, {.anchoredPosition = {40, 0}});
    panel->node().SetLocalScale({2, 2, 1});
    UiRect* icon = f.Add(&panel->node(), {.anchorMin = {0, 0}, .anchorMax = {0, 0}});
    icon->SetWorldPosition({100, 700});
    ExpectVec(icon->WorldPosition(), {100, 700});
    // Panel pivot at (290, 480) px, 1 px per unit under scale 2; anchors at its bottom-left (−50, −50).
    ExpectVec(icon->anchoredPosition(), {-140, 270});
    EXPECT_EQ(icon->node().localPosition(), (Vec3{})) << "UI placement stays in the UiRect";

    icon->SetLocalPivotPosition({0, 0});
    ExpectVec(icon->WorldPosition(), {290, 480});
}

TEST(UiRect, ANodeWithoutAUiRectSharesItsParentsRectangle) {
    HalfScreenCanvas f;
    UiRect* panel = f.Add(f.canvas, {.sizeDelta = {200, 200}});
    Node* group = panel->node().CreateChild("Group");
    UiRect* fill = f.Add(group, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    ExpectRect(fill->WorldRect(), panel->WorldRect());
}

TEST(CanvasGroup, MultipliesAlphaDownTheTreeAndIgnoresDisabledGroups) {
    EngineFixture f;
    Node* outer = f.root->CreateChild("Outer");
    Node* inner = outer->CreateChild("Inner");
    Node* leaf = inner->CreateChild("Leaf");
    outer->AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0.5f});
    auto* innerGroup = inner->AddComponent<CanvasGroup>(CanvasGroupDef{.alpha = 0.4f, .interactable = false});
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*outer), 0.5f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(*leaf));
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*outer));
    innerGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.5f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*leaf));
}

}  // namespace
}  // namespace plovane
