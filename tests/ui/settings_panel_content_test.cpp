// The settings panel as the game's content builds it, on Map0 in a live engine: its switches show
// their value (knob side and track colour), and its Home button leaves a run for the home screen of
// the same level without counting anything.
#include <gtest/gtest.h>

#include "content/content_library.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/player_manager.h"
#include "ui/switch_look.h"

namespace plovane {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Loads the real content and starts Map0 with it. The library is declared before the engine and so
// destroyed after it, which keeps the scene source alive as long as the engine that points to it.
struct MapScene {
    std::unique_ptr<ContentLibrary> library;
    Engine engine;
    PhysicsWorld physics{engine};
    EventSystem events{engine};

    MapScene() {
        // Set before the map loads, so that the scene starts on this level; the Home test expects
        // to find the same 3 at its end. The fixed seed makes the draws repeatable.
        LocalData::curLevel = 3;
        Random::Seed(7);
        std::string error;
        library = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
        EXPECT_NE(library, nullptr) << error;
        // A constructor cannot use ASSERT, so a failed load leaves the engine without a scene.
        // Tests must therefore assert the library before calling Find or game().
        if (!library) return;
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library.get());
        engine.scenes().LoadScene("Map0");
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    // Takes a path below the active scene's Canvas, which must exist. Nodes found this way belong
    // to the current scene, so look them up again after a reload.
    Node* Find(const std::string& path) {
        return engine.scenes().activeScene()->FindOrNull("Canvas")->FindOrNull(path);
    }
    // Resolved anew on each call, so after a reload it gives the new scene's manager; do not keep
    // the reference across one.
    GameManager& game() { return *GameManager::instance.Resolve(); }
};

TEST(SettingsPanelContent, EachSwitchShowsOnOrOffByItsKnobAndColour) {
    MapScene s;
    ASSERT_NE(s.library, nullptr);
    s.Find("GamePlay/SettingBtn")->GetComponent<Button>()->Click();
    s.Frames(2);
    for (const char* name : {"Music", "Sound", "Haptic"}) {
        SCOPED_TRACE(name);
        Node* row = s.Find(std::string("Settings/Plane/Content/") + name);
        ASSERT_NE(row, nullptr);
        Node* track = row->FindOrNull("Switch");
        ASSERT_NE(track, nullptr);
        auto* look = track->GetComponent<SwitchLook>();
        ASSERT_NE(look, nullptr);
        auto* knob = track->FindOrNull("Knob")->GetComponent<UiRect>();
        auto* toggle = row->GetComponent<Toggle>();
        ASSERT_TRUE(toggle->isOn()) << "every setting starts on";
        EXPECT_GT(knob->anchoredPosition().x, 0) << "on: the knob on the right";
        EXPECT_EQ(track->GetComponent<Image>()->color(), look->onColor);
        // Clicks the toggle as a player would, then runs a frame before looking at the knob and
        // the track.
        toggle->Click();
        s.Frames(1);
        EXPECT_LT(knob->anchoredPosition().x, 0) << "off: the knob on the left";
        EXPECT_EQ(track->GetComponent<Image>()->color(), look->offColor);
        // Without this, two equal colours would satisfy both colour checks and the switch would
        // look the same on and off.
        EXPECT_NE(look->onColor, look->offColor);
        toggle->Click();
        s.Frames(1);
        EXPECT_GT(knob->anchoredPosition().x, 0) << "on again";
    }
}

TEST(SettingsPanelContent, HomeDuringARunReloadsTheMapAtItsHomeScreenAndCountsNothing) {
    MapScene s;
    ASSERT_NE(s.library, nullptr);
    // Kept from before the run, to compare with once the home screen is back.
    int coins = LocalData::coin, map = LocalData::curMap;
    s.Find("GamePlay/StartBtn")->GetComponent<Button>()->Click();
    s.Frames(60);
    ASSERT_TRUE(s.game().gamePlay);
    // A copy of the handle, still naming the old manager after instance has moved on to the new
    // one. Its turning invalid proves a real reload, not just a panel being hidden.
    Handle<GameManager> before = GameManager::instance;
    s.Find("GameProcess/SettingBtn")->GetComponent<Button>()->Click();
    s.Frames(40);
    Node* home = s.Find("Settings/Plane/HomeBtn");
    ASSERT_TRUE(home->activeInHierarchy()) << "offered during a run";
    home->GetComponent<Button>()->Click();
    s.Frames(2);
    EXPECT_FALSE(before.IsValid()) << "the map scene was loaded again";
    ASSERT_TRUE(GameManager::instance.IsValid());
    EXPECT_EQ(s.engine.scenes().activeScene()->name(), "Map0");
    EXPECT_FALSE(s.game().gamePlay);
    EXPECT_FALSE(s.game().gameOver);
    EXPECT_TRUE(s.Find("GamePlay/StartBtn")->activeInHierarchy()) << "the home screen";
    // The engine and its clock outlive the map, so a changed time scale would carry over into the
    // new scene.
    EXPECT_EQ(s.engine.time().timeScale(), 1);
    EXPECT_EQ(LocalData::curLevel, 3) << "neither passed nor failed";
    EXPECT_EQ(LocalData::curMap, map);
    EXPECT_EQ(LocalData::coin, coins);
}

}  // namespace
}  // namespace plovane
