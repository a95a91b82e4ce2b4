// Listeners of buttons, toggles and sliders added with an owner live as long as the owner.
#include "platform/scene/owned_listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// Adds nothing to Component; its lifetime is all that matters to the listeners it owns.
class Panel : public Component {};

// One kind of control: how to add a listener to it and how to make it call its listeners.
struct ControlCase {
    // Used in failure messages and as the test name's suffix, so it must be unique and hold only
    // letters, digits or underscores, as GoogleTest requires.
    const char* kind;
    // Gets the fixture's root and finds its control by name. A null owner adds a listener tied to
    // nobody's life.
    std::function<void(Node&, const Component* owner, std::function<void()> heard)> listen;
    std::function<void(Node&)> fire;
};

// Each test runs once per ControlCase. All three controls are built each time, and the case picks
// the one it needs, so the test bodies need not know the control type.
struct OwnedListenersTest : ::testing::TestWithParam<ControlCase>, test::EngineFixture {
    Node* control = nullptr;
    Node* panel = nullptr;
    Panel* owner = nullptr;
    int ownedHeard = 0;
    int freeHeard = 0;

    OwnedListenersTest() {
        control = root->CreateChild("Control");
        control->AddComponent<Button>();
        root->CreateChild("Toggle")->AddComponent<Toggle>();
        root->CreateChild("Slider")->AddComponent<Slider>();
        // The owner sits on a node of its own, so destroying the panel leaves the controls in
        // place to be fired again.
        panel = root->CreateChild("Panel");
        owner = panel->AddComponent<Panel>();
    }
    void Fire() { GetParam().fire(*root); }
};

TEST_P(OwnedListenersTest, AListenerWhoseOwnerIsDestroyedIsSkippedFromThenOnAndOthersStillHear) {
    GetParam().listen(*root, owner, [this] { ++ownedHeard; });
    GetParam().listen(*root, nullptr, [this] { ++freeHeard; });
    Fire();
    EXPECT_EQ(ownedHeard, 1);
    engine.Destroy(panel);
    Fire();  // the owner is marked for destruction: already silent
    Frames(1);
    Fire();
    EXPECT_EQ(ownedHeard, 1) << GetParam().kind;
    // The free listener heard all three calls: before the destruction, while the owner was marked,
    // and after it was gone.
    EXPECT_EQ(freeHeard, 3);
}

TEST_P(OwnedListenersTest, AnOwnerDestroyedByAnEarlierListenerOfTheSameCallIsNotHeard) {
    // Must be added first: listeners are called in the order they were added, and this one has to
    // destroy the owner before the owned listener's turn.
    GetParam().listen(*root, nullptr, [this] { engine.Destroy(panel); });
    GetParam().listen(*root, owner, [this] { ++ownedHeard; });
    Fire();
    // No frame has run, so the owner still exists; being marked for destruction during the call is
    // enough to silence it.
    EXPECT_EQ(ownedHeard, 0) << GetParam().kind;
}

TEST_P(OwnedListenersTest, AnOwnerThatIsOnlyDisabledKeepsItsListener) {
    GetParam().listen(*root, owner, [this] { ++ownedHeard; });
    // Turns the owner off without ending its life, and only the end of its life silences a
    // listener.
    panel->SetActive(false);
    Fire();
    EXPECT_EQ(ownedHeard, 1) << GetParam().kind;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, OwnedListenersTest,
    ::testing::Values(ControlCase{"button",
                                  [](Node& r, const Component* o, std::function<void()> h) {
                                      r.FindComponentOrNull<Button>("Control")->AddClickListener(
                                          o, std::move(h));
                                  },
                                  [](Node& r) { r.FindComponentOrNull<Button>("Control")->Click(); }},
                      ControlCase{"toggle",
                                  [](Node& r, const Component* o, std::function<void()> h) {
                                      // The control passes its new value, which the wrapper drops
                                      // so that the three kinds share one listener type.
                                      r.FindComponentOrNull<Toggle>("Toggle")->AddValueChangedListener(
                                          o, [h](bool) { h(); });
                                  },
                                  [](Node& r) { r.FindComponentOrNull<Toggle>("Toggle")->Click(); }},
                      ControlCase{"slider",
                                  [](Node& r, const Component* o, std::function<void()> h) {
                                      r.FindComponentOrNull<Slider>("Slider")->AddValueChangedListener(
                                          o, [h](float) { h(); });
                                  },
                                  [](Node& r) {
                                      auto* s = r.FindComponentOrNull<Slider>("Slider");
                                      // Jumps to the far end, so the value differs from the
                                      // current one on each call and there is a change to report:
                                      // from 1 to 0, then back to 1.
                                      s->SetValue(s->value() > 0.5f ? 0.0f : 1.0f);
                                  }}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST(OwnedListeners, ListenersOfAGoneOwnerAreDroppedAndNoLongerCounted) {
    test::EngineFixture f;
    auto* button = f.root->CreateChild("Button")->AddComponent<Button>();
    Node* panel = f.root->CreateChild("Panel");
    auto* owner = panel->AddComponent<Panel>();
    button->AddClickListener(owner, [] {});
    button->AddClickListener(owner, [] {});
    // Added without an owner, so it can only leave by its id.
    const Button::ListenerId kept = button->AddClickListener([] {});
    EXPECT_EQ(button->listenerCount(), 3);
    f.engine.Destroy(panel);
    f.Frames(1);
    // Both entries of the one owner are dropped, leaving 3 - 2 = 1.
    EXPECT_EQ(button->listenerCount(), 1);
    // The id still finds its listener although the two added before it are gone.
    button->RemoveClickListener(kept);
    EXPECT_EQ(button->listenerCount(), 0);
}

}  // namespace
}  // namespace plovane
