/*
 * Checks how toggles answer presses, clicks and calls from code, and how a group keeps its members
 * in step. The fixture puts three toggles in one group with the first one on, and their listeners
 * write to a shared log, so a test can check the order in which members hear of a change as well
 * as the final state.
 */
#include "platform/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/ui_fixture.h"

namespace plovane {
namespace {

using Log = std::vector<std::string>;

// Three toggles in a row on the canvas, each logging "<name> on" / "<name> off".
struct ToggleFixture : test::UiFixture {
    Node* groupNode;
    ToggleGroup* group;
    std::vector<Toggle*> toggles;
    Log log;

    explicit ToggleFixture(bool allowSwitchOff = false) {
        groupNode = canvas->CreateChild("Markers");
        group = groupNode->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (int i = 0; i < 3; ++i) {
            std::string name(1, char('A' + i));
            auto* t = AddImage(canvas, name, {-300.0f + 300 * i, 0})->AddComponent<Toggle>(i == 0);
            t->SetGroup(group);
            // Added after the toggle has its starting value and its group, so the log holds only
            // later changes. The listener keeps a pointer to this fixture, which must therefore
            // stay where it was built.
            t->AddValueChangedListener(
                [this, name](bool on) { log.push_back(name + (on ? " on" : " off")); });
            toggles.push_back(t);
        }
    }
    // Repeats the constructor's spacing: indices 0, 1 and 2 lie at x = −300, 0 and 300.
    void TapToggle(int i) { Tap({-300.0f + 300 * i, 0}); }
    int onCount() const {
        int n = 0;
        for (Toggle* t : toggles) n += t->isOn();
        return n;
    }
};

TEST(Toggle, APressSelectsItBeforeItsValueChanges) {
    ToggleFixture f;
    Toggle* b = f.toggles[1];
    Component* selectedWhenHeard = nullptr;
    b->AddValueChangedListener([&](bool) { selectedWhenHeard = f.events.currentSelectedOrNull(); });
    // B lies at −300 + 300 × 1 = 0. Press and release are separate here so that the state between
    // them can be checked.
    f.Press({0, 0});
    EXPECT_EQ(f.events.currentSelectedOrNull(), b);
    EXPECT_FALSE(b->isOn()) << "the release changes it";
    f.Release({0, 0});
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(selectedWhenHeard, b);
}

TEST(ToggleGroup, WithoutSwitchOffKeepsExactlyOneMemberOn) {
    ToggleFixture f;
    f.TapToggle(0);
    EXPECT_TRUE(f.toggles[0]->isOn()) << "a click on the one that is on keeps it on";
    f.toggles[0]->SetIsOn(false);
    EXPECT_TRUE(f.toggles[0]->isOn()) << "so does turning it off from code";
    // A refused change is silent: no listener hears an "off" followed by an "on".
    EXPECT_TRUE(f.log.empty());

    f.toggles[1]->SetIsOn(true);
    EXPECT_EQ(f.log, (Log{"A off", "B on"})) << "the previous one hears false first";
    f.TapToggle(2);
    EXPECT_EQ(f.log, (Log{"A off", "B on", "B off", "C on"}));
    EXPECT_EQ(f.onCount(), 1);

    // A member that leaves for another group is no longer turned off by this one, and one that joins
    // while on turns the others off.
    ToggleGroup* other = f.canvas->CreateChild("Other")->AddComponent<ToggleGroup>();
    f.toggles[2]->SetGroup(other);
    // C is on in the other group, so A and C are both on after this.
    f.toggles[0]->SetIsOn(true);
    EXPECT_TRUE(f.toggles[2]->isOn());
    // C brings its on state with it, and A, on until now, has to give way.
    f.toggles[2]->SetGroup(f.group);
    EXPECT_FALSE(f.toggles[0]->isOn());
    EXPECT_EQ(f.onCount(), 1);
}

TEST(ToggleGroup, WithSwitchOffLetsTheOnMemberTurnOff) {
    ToggleFixture f(/*allowSwitchOff=*/true);
    f.TapToggle(0);
    EXPECT_EQ(f.onCount(), 0);
    f.TapToggle(1);
    f.TapToggle(2);
    // A was already off when B went on, so B's change adds no second "A off".
    EXPECT_EQ(f.log, (Log{"A off", "B on", "B off", "C on"}));
}

}  // namespace
}  // namespace plovane
