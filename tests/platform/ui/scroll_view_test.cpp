#include "platform/ui/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_rect.h"
#include "support/ui_fixture.h"

namespace plovane {
namespace {

using Log = std::vector<std::string>;

/// Another handler on the scroll view's node, as a paged list is; it notes what the scroll view had
/// already done when the drag reached it.
class DragListener : public Component, public PointerHandler {
  public:
    void OnBeginDrag(const PointerEvent&) override {
        log.push_back(node().GetComponent<ScrollView>()->isDragging() ? "begin after" : "begin before");
    }
    void OnEndDrag(const PointerEvent&) override {
        log.push_back(node().GetComponent<ScrollView>()->isDragging() ? "end before" : "end after");
    }
    Log log;
};

// A 600 × 400 list in the canvas centre, its viewport the list itself, with a content three viewports
// wide whose left edge starts on the viewport's left edge (anchoredPosition.x 0 … −1200).
struct ListFixture : test::UiFixture {
    Node* list;
    ScrollView* view;
    UiRect* content;

    explicit ListFixture(ScrollViewDef def = {}) {
        list = AddImage(canvas, "List", {0, 0}, {600, 400});
        view = list->AddComponent<ScrollView>(def);
        Node* c = list->CreateChild("Content");
        content = c->AddComponent<UiRect>(UiRectDef{
            .anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}, .sizeDelta = {1800, 400}});
        view->SetContent(c);
    }
    float position() const { return view->horizontalNormalizedPosition(); }
    float contentX() const { return content->anchoredPosition().x; }
    /// Presses at `from`, moves by `step` units a frame for `frames` frames; the drag begins on the
    /// first move (which must pass the threshold). Does not release.
    void Drag(Vec2 from, Vec2 step, int frames) {
        Press(from);
        for (int i = 1; i <= frames; ++i) Move(from + step * float(i));
    }
};

TEST(ScrollView, NormalisedPositionRunsFromTheLeftEdgeToTheRightEdgeOfTheContent) {
    ListFixture f;
    struct Case {
        float position;
        float contentX;
    };
    for (Case c : {Case{0, 0}, Case{0.5f, -600}, Case{1, -1200}, Case{1.25f, -1500}, Case{-0.1f, 120}}) {
        f.view->SetHorizontalNormalizedPosition(c.position);
        EXPECT_NEAR(f.contentX(), c.contentX, 1e-3f) << c.position;
        EXPECT_NEAR(f.position(), c.position, 1e-5f);
    }
    f.content->SetAnchoredPosition({-300, 0});
    EXPECT_NEAR(f.position(), 0.25f, 1e-5f) << "read from where the content is";

    // Scales on the way change pixels per unit, not the position.
    f.list->SetLocalScale({2, 2, 1});
    f.view->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(f.contentX(), -600, 1e-3f);

    // A content no wider than the viewport has nowhere to go.
    f.content->SetSizeDelta({500, 400});
    EXPECT_EQ(f.position(), 0);
    f.view->SetHorizontalNormalizedPosition(0.7f);
    EXPECT_NEAR(f.contentX(), 0, 1e-3f) << "its left edge on the viewport's";
}

TEST(ScrollView, ADragMovesTheContentWithThePointerAndTellsTheOtherHandlersOnceEach) {
    ListFixture f;
    auto* listener = f.list->AddComponent<DragListener>();
    f.view->SetHorizontalNormalizedPosition(0.5f);
    Button* item =
        f.AddButton(&f.content->node(), "Item", {0, 0});  // in the content's middle, under the press

    f.Drag({0, 0}, {-40, 0}, 1);  // 20 pixels: the drag begins here
    EXPECT_TRUE(f.view->isDragging());
    EXPECT_NEAR(f.contentX(), -600, 1e-3f) << "the drag starts where the threshold was passed";
    f.Move({-200, 0});
    f.Move({-100, 0});
    EXPECT_NEAR(f.contentX(), -660, 1e-3f) << "60 units left of where the drag began";
    f.Release({-100, 0});

    EXPECT_FALSE(f.view->isDragging());
    EXPECT_EQ(listener->log, (Log{"begin after", "end after"}));
    EXPECT_TRUE(f.clicks.empty()) << "the drag cancels the click of " << item->node().name();

    listener->SetEnabled(false);
    f.Drag({0, 0}, {40, 0}, 2);
    f.Release({80, 0});
    EXPECT_EQ(listener->log.size(), 2u) << "a disabled handler hears nothing";
}

TEST(ScrollView, AReleasePastAnEndSpringsBackIntoTheRangeEvenWhilePaused) {
    struct Case {
        const char* what;
        float start;  // normalised position before the drag
        float pull;   // units a frame
        float end;    // the end it springs back to
        float timeScale;
    };
    for (Case c : {Case{"past the left end", 0, 60, 0, 1}, Case{"past the right end", 1, -60, 1, 1},
                   Case{"while paused", 0, 60, 0, 0}}) {
        ListFixture f;
        f.engine.time().SetTimeScale(c.timeScale);
        f.view->SetHorizontalNormalizedPosition(c.start);
        float x0 = f.contentX();
        f.Drag({0, 0}, {c.pull, 0}, 6);  // the pointer moves 300 units past the first move
        float pulled = f.contentX() - x0;
        EXPECT_GT(std::abs(pulled), 20) << c.what;
        EXPECT_LT(std::abs(pulled), 300) << c.what << ": overstretched, it moves less than the pointer";
        float stretched = f.position();
        f.Release({c.pull * 6, 0});
        f.Frames(5);
        EXPECT_LT(std::abs(f.position() - c.end), std::abs(stretched - c.end))
            << c.what << ": on its way back";
        f.Frames(60);
        EXPECT_EQ(f.position(), c.end) << c.what;
        EXPECT_EQ(f.view->velocity(), 0) << c.what;
    }
}

TEST(ScrollView, InertiaKeepsAReleasedListGlidingUntilItStops) {
    {
        ListFixture f;
        f.view->SetHorizontalNormalizedPosition(0.5f);
        f.Drag({0, 0}, {-10, 0}, 12);  // 10 units a frame, 600 a second
        f.Release({-120, 0});
        float released = f.contentX();
        EXPECT_LT(f.view->velocity(), -300) << "it carries the drag's speed";

        f.Frames(10);
        float gliding = f.contentX();
        EXPECT_LT(gliding, released - 20) << "still moving left";
        f.Frames(300);
        EXPECT_EQ(f.view->velocity(), 0);
        float stopped = f.contentX();
        f.Frames(5);
        EXPECT_EQ(f.contentX(), stopped);
        EXPECT_LT(stopped, gliding);
        EXPECT_LT(f.position(), 1) << "it slowed down before the end";

        // Setting the position stops a glide at once.
        f.Drag({0, 0}, {10, 0}, 12);
        f.Release({120, 0});
        f.view->SetHorizontalNormalizedPosition(0.5f);
        f.Frames(10);
        EXPECT_NEAR(f.position(), 0.5f, 1e-6f);
    }
    {
        ListFixture f(ScrollViewDef{.inertia = false});
        f.view->SetHorizontalNormalizedPosition(0.5f);
        f.Drag({0, 0}, {-10, 0}, 12);
        f.Release({-120, 0});
        float x = f.contentX();
        f.Frames(10);
        EXPECT_EQ(f.contentX(), x) << "without inertia a release stops the content where it is";
    }
}

TEST(ScrollView, NothingOfTheContentIsHitOutsideTheViewport) {
    ListFixture f;
    // The content's centre lies at 600, beyond the viewport's right edge at 300 but on the canvas.
    f.AddButton(&f.content->node(), "Far", {0, 0});
    f.Tap({520, 0});
    EXPECT_TRUE(f.clicks.empty());
    EXPECT_EQ(f.events.RaycastOrNull(test::UiFixture::Px({520, 0})), nullptr);

    f.view->SetHorizontalNormalizedPosition(0.5f);  // now at 0, inside
    f.Tap({0, 0});
    EXPECT_EQ(f.clicks, (std::vector<std::string>{"Far"}));

    // A list inside the content clips to both viewports: only where they overlap.
    Node* inner = f.AddImage(&f.content->node(), "Inner", {0, 150}, {1000, 100});
    inner->GetComponent<Image>()->SetRaycastTarget(false);
    auto* innerView = inner->AddComponent<ScrollView>();
    Node* innerContent = inner->CreateChild("Content");
    innerContent->AddComponent<UiRect>(UiRectDef{.sizeDelta = {1000, 100}});
    innerView->SetContent(innerContent);
    f.AddButton(innerContent, "Deep", {400, 0});
    f.clicks.clear();
    f.Tap({400, 150});
    EXPECT_TRUE(f.clicks.empty()) << "inside the inner viewport, outside the outer one";

    auto clip = ScrollView::ClipRectOf(*innerContent->FindOrNull("Deep"));
    ASSERT_TRUE(clip.has_value());
    Rect viewport = f.view->ViewportScreenRect();
    EXPECT_EQ(*clip, ScrollView::Intersect(viewport, innerView->ViewportScreenRect()));
    EXPECT_EQ(clip->width, viewport.width) << "the inner viewport is the wider";
    EXPECT_FALSE(ScrollView::ClipRectOf(*f.list).has_value()) << "the scroll view's own node is not clipped";
}

}  // namespace
}  // namespace plovane
