/*
 * Drives the UI with simulated pointer input and checks which node receives it. The fixture builds
 * a canvas whose buttons add their names to clicks. Press, Move, Release and Tap take canvas units
 * from the centre, two to a pixel, while raycasts and injected input take pixels from Px. The
 * tests cover clicks, stacking order, selection, drags, and listeners that destroy or replace what
 * they were called from. The last ones check the listener list of a button and the slider, which
 * shares the same pointer path.
 */
#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/ui_fixture.h"

namespace plovane {
namespace {

using test::UiFixture;

using Clicks = std::vector<std::string>;

TEST(EventSystem, ClicksAButtonOnlyWhenPressAndReleaseAreBothOnIt) {
    UiFixture f;
    f.AddButton(f.canvas, "A", {-300, 0});
    f.AddButton(f.canvas, "B", {300, 0});

    f.Press({-300, 0});
    EXPECT_TRUE(f.clicks.empty()) << "a press alone clicks nothing";
    // 40 units across and 20 up or down from the press, but still on A: a click needs the same
    // button, not the same point.
    f.Release({-260, 20});
    EXPECT_EQ(f.clicks, Clicks{"A"});

    f.clicks.clear();
    // Three gestures, each with press and release on different targets. Nothing is checked between
    // them, so a press left over from one would show up as a click in the next.
    f.Press({-300, 0});
    f.Release({300, 0});
    f.Press({300, 0});
    f.Move({0, 0});
    f.Release({0, 0});
    f.Press({0, 0});
    f.Release({300, 0});
    EXPECT_TRUE(f.clicks.empty())
        << "press on A release on B, press on B release on nothing, and the reverse";

    // Press and release between two frames still click.
    f.engine.input().InjectPress(UiFixture::Px({300, 0}));
    // Both events arrive before the frame runs. Looking only at whether the pointer is down once
    // per frame would miss the tap.
    f.engine.input().InjectRelease(UiFixture::Px({300, 0}));
    f.Frames(1);
    EXPECT_EQ(f.clicks, Clicks{"B"});

    // Held on A, then released and pressed again on B between two frames: B is held, nothing clicks.
    f.clicks.clear();
    f.Press({-300, 0});
    // The events have to be handled in order: the release on B ends the press on A without a
    // click, then the new press takes hold of B. Judged by the final state alone, the pointer
    // would seem to have been held all along.
    f.engine.input().InjectRelease(UiFixture::Px({300, 0}));
    f.engine.input().InjectPress(UiFixture::Px({300, 0}));
    f.Frames(1);
    EXPECT_TRUE(f.clicks.empty());
    ASSERT_NE(f.events.pressedNodeOrNull(), nullptr);
    EXPECT_EQ(f.events.pressedNodeOrNull()->name(), "B");
    f.Release({300, 0});
    EXPECT_EQ(f.clicks, Clicks{"B"});
}

TEST(EventSystem, DoesNotClickAButtonThatIsNotInteractableOrNotActive) {
    UiFixture f;
    Button* button = f.AddButton(f.canvas, "A", {0, 0});

    button->SetInteractable(false);
    f.Tap({0, 0});
    // A click made from code obeys the same lock as one made with the pointer.
    button->Click();
    EXPECT_TRUE(f.clicks.empty());

    button->SetInteractable(true);
    auto* group = f.canvas->AddComponent<CanvasGroup>(CanvasGroupDef{.interactable = false});
    f.Tap({0, 0});
    EXPECT_TRUE(f.clicks.empty()) << "a canvas group above locks it";
    group->SetInteractable(true);

    f.Press({0, 0});
    // The state is checked again at the release; being interactable at the press is not enough.
    button->SetInteractable(false);
    f.Release({0, 0});
    EXPECT_TRUE(f.clicks.empty()) << "locked between press and release";
    button->SetInteractable(true);

    f.Press({0, 0});
    button->node().SetActive(false);
    f.Release({0, 0});
    button->node().SetActive(true);
    button->SetEnabled(false);
    f.Tap({0, 0});
    EXPECT_TRUE(f.clicks.empty()) << "hidden between press and release, then disabled";

    button->SetEnabled(true);
    // With all locks lifted the same tap clicks, so the silence before came from the locks and not
    // from a wrong position.
    f.Tap({0, 0});
    EXPECT_EQ(f.clicks, Clicks{"A"});
}

TEST(EventSystem, TheTopmostTargetTakesThePress) {
    UiFixture f;
    Button* first = f.AddButton(f.canvas, "First", {0, 0});
    f.AddButton(f.canvas, "Second", {50, 0});  // overlaps First on the right
    // x = 10 lies on both buttons, so the drawing order alone decides who gets the click.
    f.Tap({10, 0});
    EXPECT_EQ(f.clicks, Clicks{"Second"}) << "the later sibling is drawn over the earlier";

    first->node().SetAsLastSibling();
    f.Tap({10, 0});
    EXPECT_EQ(f.clicks, (Clicks{"Second", "First"}));

    // A child image with no button of its own passes the press to its button.
    f.AddImage(&first->node(), "Label", {0, 0}, {40, 40});
    f.Tap({10, 0});
    EXPECT_EQ(f.clicks.back(), "First");
    // The raycast names the topmost node itself, here the label. The click goes further up, to the
    // button above it.
    EXPECT_EQ(f.events.RaycastOrNull(UiFixture::Px({10, 0}))->name(), "Label") << "children over parents";

    // A canvas earlier in the scene but with a higher sort order is on top of both.
    f.clicks.clear();
    Node* popup = f.AddCanvas("Popup", 5);
    // As first sibling the popup would lie below the other canvas, so only its sort order can
    // bring it to the top.
    popup->SetSiblingIndex(0);
    f.AddButton(popup, "Popup", {20, 0});
    f.Tap({10, 0});
    EXPECT_EQ(f.clicks, Clicks{"Popup"});
    EXPECT_EQ(f.events.RaycastAll(UiFixture::Px({10, 0})).size(), 4u) << "popup, label, first, second";

    // At equal sort order the later canvas wins.
    popup->GetComponent<Canvas>()->SetSortOrder(0);
    // The popup is still the first sibling, so the fixture's canvas is now the later one. Its
    // topmost node is Label, which again passes the press to First.
    f.Tap({10, 0});
    EXPECT_EQ(f.clicks.back(), "First");
}

TEST(EventSystem, FindsUiUnderThePointerOnlyOnActiveRaycastTargets) {
    UiFixture f;
    Node* panel = f.AddImage(f.canvas, "Panel", {0, 400});
    Node* label = f.canvas->CreateChild("Label");
    label->AddComponent<UiRect>(UiRectDef{.anchoredPosition = {0, -400}, .sizeDelta = {200, 100}});
    auto* text = label->AddComponent<Text>(TextDef{.text = "Level 3"});
    Node* glass = f.AddImage(f.canvas, "Glass", {400, 0});
    glass->AddComponent<CanvasGroup>(CanvasGroupDef{.blocksRaycasts = false});

    struct Probe {
        Vec2 at;
        bool over;
        const char* what;
    };
    auto check = [&](std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            // The frame is needed after the move, since the injected position takes effect when
            // input is processed.
            f.engine.input().InjectMove(UiFixture::Px(p.at));
            f.Frames(1);
            EXPECT_EQ(f.events.IsPointerOverUi(), p.over) << p.what;
        }
    };
    check({{{0, 400}, true, "over the image"},
           {{0, 0}, false, "over empty space"},
           {{0, -400}, false, "over a text, which lets the pointer through"},
           {{400, 0}, false, "over a group that does not block raycasts"}});
    panel->SetActive(false);
    text->SetRaycastTarget(true);
    check({{{0, 400}, false, "over the inactive panel"}, {{0, -400}, true, "over a text that catches it"}});
    // The text caught the pointer at this very spot a moment ago, so the disabled canvas is the
    // one thing that changed.
    f.canvas->GetComponent<Canvas>()->SetEnabled(false);
    check({{{0, -400}, false, "on a disabled canvas"}});
}

TEST(EventSystem, SelectsTheLastPressedControl) {
    UiFixture f;
    Button* button = f.AddButton(f.canvas, "A", {0, 0});
    f.Tap({0, 0});
    EXPECT_EQ(f.events.currentSelectedOrNull(), button);
    f.Tap({0, 800});
    EXPECT_EQ(f.events.currentSelectedOrNull(), nullptr) << "a press on nothing clears the selection";
    f.Tap({0, 0});
    f.engine.Destroy(&button->node());
    // The destruction is carried out in this frame. The selection must be forgotten with it, or it
    // would point to a button that is gone.
    f.Frames(1);
    EXPECT_EQ(f.events.currentSelectedOrNull(), nullptr);
}

TEST(EventSystem, SurvivesAClickThatDestroysItsButton) {
    UiFixture f;
    Button* button = f.AddButton(f.canvas, "A", {0, 0});
    Handle<Button> handle(button);
    // Destroy only marks the node here. It is removed later, so the second listener of the same
    // click still runs on a living button.
    button->AddClickListener([&] { f.engine.Destroy(&button->node()); });
    button->AddClickListener([&] { f.clicks.push_back("after"); });
    f.Tap({0, 0});
    EXPECT_EQ(f.clicks, (Clicks{"A", "after"})) << "the click's listeners all run";
    EXPECT_FALSE(handle.IsValid());
    f.Tap({0, 0});
    EXPECT_EQ(f.clicks.size(), 2u);
}

TEST(EventSystem, SurvivesAClickThatReplacesTheWholeScene) {
    UiFixture f;
    Button* button = f.AddButton(f.canvas, "A", {0, 0});
    // The scene that owns the button is swapped while the button's own click is still running.
    // From here on the test uses only the engine, the event system and the click list, never the
    // button.
    button->AddClickListener([&] { f.engine.scenes()._activate(std::make_unique<Scene>("Next", 1)); });
    f.Tap({0, 0});
    EXPECT_EQ(f.engine.scenes().activeScene()->name(), "Next");
    EXPECT_FALSE(f.events.IsPointerOverUi());
    f.Tap({0, 0});
    EXPECT_EQ(f.clicks, Clicks{"A"});
}

// Writes down the pointer calls it gets, in order, so that a test can compare the whole sequence.
// Being a component puts it on a node, and being a pointer handler lets the event system find it
// there.
class DragRecorder : public Component, public PointerHandler {
  public:
    bool takesDrags() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { log.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { log.push_back("up"); }
    void OnBeginDrag(const PointerEvent&) override { log.push_back("begin"); }
    // The delta is in pixels and loses its fraction, so a move of 40 units is written as "drag
    // 20".
    void OnDrag(const PointerEvent& e) override { log.push_back("drag " + std::to_string(int(e.delta.x))); }
    void OnEndDrag(const PointerEvent&) override { log.push_back("end"); }
    std::vector<std::string> log;
};

TEST(EventSystem, ADragOnAScrollAreaCancelsTheClickOfTheButtonUnderIt) {
    UiFixture f;
    Node* list = f.AddImage(f.canvas, "List", {0, 0}, {800, 400});
    auto* drag = list->AddComponent<DragRecorder>();
    // The button is a child of the list, so one press concerns both: the button waits for a click,
    // while the list above it may turn the press into a drag.
    f.AddButton(list, "Item", {0, 0});

    f.Press({0, 0});
    f.Move({10, 0});  // 5 px: under the threshold
    f.Release({10, 0});
    EXPECT_EQ(f.clicks, Clicks{"Item"}) << "a small slip is still a click";
    EXPECT_EQ(drag->log, (Clicks{"down", "up"}));

    drag->log.clear();
    f.Press({0, 0});
    // This single move passes the threshold and gives both "begin" and "drag 20". The next one, 20
    // units further, gives "drag 10".
    f.Move({40, 0});  // 20 px
    EXPECT_TRUE(f.events.isDragging());
    f.Move({60, 0});
    f.Release({60, 0});
    EXPECT_EQ(f.clicks, Clicks{"Item"}) << "no second click";
    // The list hears "up" before "end", and the button no longer clicks although the release is on
    // it.
    EXPECT_EQ(drag->log, (Clicks{"down", "begin", "drag 20", "drag 10", "up", "end"}));
}

TEST(Button, RunsListenersInOrderFromACopyOfTheList) {
    UiFixture f;
    Button* button = f.AddButton(f.canvas, "first", {0, 0});
    Button::ListenerId second = button->AddClickListener([&] {
        f.clicks.push_back("second");
        // Enough additions to make a growing list move its storage. Going through the list itself,
        // rather than a copy, would then read freed memory.
        for (int i = 0; i < 16; ++i) button->AddClickListener([&] { f.clicks.push_back("too late"); });
        // This discards the listener that is running right now. The copy keeps it and its captures
        // alive, so the line after it can still use them.
        button->RemoveAllListeners();
        button->AddClickListener([&] { f.clicks.push_back("added"); });
    });
    button->Click();
    EXPECT_EQ(f.clicks, (Clicks{"first", "second"}));
    // Only "added" is left in the list, so this click adds one entry to the two from before.
    button->Click();
    EXPECT_EQ(f.clicks, (Clicks{"first", "second", "added"}));
    button->RemoveClickListener(second);  // gone already: nothing happens
    EXPECT_EQ(button->listenerCount(), 1);
}

struct SliderFixture : UiFixture {
    Slider* slider;
    UiRect* fill;
    UiRect* handle;
    std::vector<float> heard;

    SliderFixture() {
        // An 800 × 60 bar in the canvas centre; fill and handle share a slide area that fills it.
        Node* bar = AddImage(canvas, "Progress", {0, 0}, {800, 60});
        slider = bar->AddComponent<Slider>();
        Node* area = bar->CreateChild("Area");
        // Stretched from corner to corner with no extra size, so the area always equals the bar,
        // and anchors inside it read as fractions of the bar.
        area->AddComponent<UiRect>(UiRectDef{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
        // With a size delta of 0 the size of the fill comes from its anchors alone.
        fill = area->CreateChild("Fill")->AddComponent<UiRect>(UiRectDef{.sizeDelta = {0, 0}});
        handle = area->CreateChild("Handle")->AddComponent<UiRect>(UiRectDef{.sizeDelta = {40, 0}});
        slider->SetFillNode(&fill->node());
        slider->SetHandleNode(&handle->node());
        // Added last, so nothing that happens while the slider is set up gets into heard.
        slider->AddValueChangedListener([this](float v) { heard.push_back(v); });
    }
};

TEST(Slider, KeepsItsValueInRangeAndItsFillAndHandleAtTheValue) {
    SliderFixture f;
    f.slider->SetValue(0.25f);
    EXPECT_EQ(f.fill->anchorMax(), (Vec2{0.25f, 1}));
    EXPECT_EQ(f.handle->anchorMin(), (Vec2{0.25f, 0}));
    // A quarter of 800 units is 200 units, which are 100 px.
    EXPECT_NEAR(f.fill->WorldRect().width, 100, 1e-3f) << "a quarter of 400 px";

    // Clamped to 1 and announced. The next call is clamped to 1 as well and changes nothing, and
    // -3 becomes 0, so four calls give three entries in heard.
    f.slider->SetValue(1.02f);
    EXPECT_EQ(f.slider->value(), 1);
    f.slider->SetValue(1.04f);  // still 1: nobody hears it
    f.slider->SetValue(-3);
    EXPECT_EQ(f.heard, (std::vector<float>{0.25f, 1, 0}));
    EXPECT_EQ(f.fill->anchorMax(), (Vec2{0, 1}));

    f.slider->SetRange(0, 100);
    // Halfway through the new range of 0 to 100, so the normalized value is 0.5; the listener is
    // not called.
    f.slider->SetValueWithoutNotify(50);
    EXPECT_FLOAT_EQ(f.slider->normalizedValue(), 0.5f);
    EXPECT_EQ(f.heard.size(), 3u);
}

TEST(Slider, FollowsThePointerOnlyWhenInteractable) {
    SliderFixture f;
    // The bar reaches from -400 to 400, so the press lies at (200 + 400) / 800 = 0.75. The value
    // follows at the press, before any move.
    f.Press({200, 0});  // three quarters along the 800-unit bar
    EXPECT_FLOAT_EQ(f.slider->value(), 0.75f);
    f.Move({-400, 0});
    f.Release({-400, 0});
    EXPECT_FLOAT_EQ(f.slider->value(), 0);
    EXPECT_EQ(f.events.currentSelectedOrNull(), f.slider);

    f.slider->SetInteractable(false);
    // The middle of the bar would set 0.5, so a value still at 0 shows that the press was ignored.
    f.Press({0, 0});
    f.Release({0, 0});
    EXPECT_FLOAT_EQ(f.slider->value(), 0);
}

}  // namespace
}  // namespace plovane
