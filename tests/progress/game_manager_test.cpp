/*
 * Builds a small map scene in memory and checks what GameManager makes of it: level strip, sky,
 * stair skins, start button, progress bar and the choice of the next map. MapScene writes map and
 * level into LocalData, assembles the nodes and then activates the scene, which lets the
 * controller fill the strip. The tests read the result from nodes, LocalData and Prefs. LocalData
 * is static, so anything else a test puts there has to be set after MapScene is constructed.
 */
#include "progress/game_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/scene/random.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/local_data.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// A map scene with the nodes the level controller looks for.
struct MapScene {
    Engine engine;
    GameManager* manager = nullptr;
    Node* strip = nullptr;
    Node* player = nullptr;

    /// textsActive: the state every strip slot's "Text" starts in, as the scene gives it.
    explicit MapScene(int curMap, int curLevel, bool textsActive = true) {
        // Set before activation: tests compare the strip right after construction, without running
        // a frame, so a level written later would come too late.
        LocalData::curMap = curMap;
        LocalData::curLevel = curLevel;
        auto scene = std::make_unique<Scene>("Map" + std::to_string(curMap), curMap + 1);
        Node* map = scene->CreateRoot("SceneMap");
        // The finish marker. Its height counts in the distance the progress bar measures: from the
        // ground at z = 20 it is √(2² + 20²) ≈ 20.1 away, not 20.
        map->CreateChild("VictoryBox")->CreateChild("Progress")->SetLocalPosition({0, 2, 40});
        Node* stairs = map->CreateChild("SceneStair");
        for (int g = 0; g < 2; ++g) {
            Node* group = stairs->CreateChild("Group");
            for (int s = 0; s < 2; ++s) {
                Node* stair = group->CreateChild("Stair");
                stair->CreateChild("Skin0");
                stair->CreateChild("Skin1")->SetActive(false);
            }
        }
        // Pickups keep their skins one level deeper than the scenery stairs, under "Look". In
        // both, skin 0 starts shown and skin 1 hidden, so a change of skin can be seen.
        Node* pickup = map->CreateChild("Floor3")->CreateChild("Stair0");
        pickup->SetTag("Stair");
        Node* look = pickup->CreateChild("Look");
        look->CreateChild("Skin0");
        look->CreateChild("Skin1")->SetActive(false);
        Node* canvas = scene->CreateRoot("Canvas");
        Node* home = canvas->CreateChild("GamePlay");
        home->CreateChild("StartBtn")->AddComponent<Button>();
        strip = home->CreateChild("Level");
        for (int k = 0; k < 5; ++k) {
            Node* slot = strip->CreateChild("Slot");
            slot->AddComponent<Image>();
            Node* text = slot->CreateChild("Text");
            text->AddComponent<Text>();
            text->SetActive(textsActive);
        }
        Node* process = canvas->CreateChild("GameProcess");
        process->SetActive(false);
        Node* progress = process->CreateChild("Progress");
        progress->CreateChild("Image")->AddComponent<Image>();
        progress->CreateChild("Current")->AddComponent<Text>();
        progress->CreateChild("Next")->AddComponent<Text>();
        player = scene->CreateRoot("Player");
        Node* main = scene->CreateRoot("Main");
        manager = main->AddComponent<GameManager>();
        manager->curLevelSprite = "cur";
        manager->doneLevelSprite = "done";
        manager->soonLevelSprite = "soon";
        manager->curGiftLevelSprite = "curGift";
        manager->soonGiftLevelSprite = "soonGift";
        manager->skyBox = {SkyMaterial{"day"}, SkyMaterial{"night"}};
        engine.scenes()._activate(std::move(scene));
    }

    // One slot as sprite:number, with "-" for an inactive text. Only the text's own flag is read,
    // so hidden parents do not matter.
    std::string Slot(int k) const {
        Node* slot = strip->GetChildOrNull(k);
        Node* text = slot->FindOrNull("Text");
        std::string shown = text->activeSelf() ? text->GetComponent<Text>()->text() : "-";
        return slot->GetComponent<Image>()->sprite() + ":" + shown;
    }
    std::string Strip() const {
        std::string s;
        for (int k = 0; k < 5; ++k) s += (k ? " " : "") + Slot(k);
        return s;
    }
};

TEST(GameManager, FillsTheLevelStripByLevel) {
    struct Case {
        int level;
        const char* strip;
    };
    // Levels 1 and 2 keep the strip at 1 … 5. From level 3 the current level stands in the third
    // slot, so slot k shows level − 2 + k: level 9 gives 7 … 11. Level 10 is a gift level: its
    // number is hidden while it is ahead or current, and it is an ordinary done:10 at level 11.
    for (Case c : {Case{1, "cur:1 soon:2 soon:3 soon:4 soon:5"}, Case{2, "done:1 cur:2 soon:3 soon:4 soon:5"},
                   Case{9, "done:7 done:8 cur:9 soonGift:- soon:11"},
                   Case{10, "done:8 done:9 curGift:- soon:11 soon:12"},
                   Case{11, "done:9 done:10 cur:11 soon:12 soon:13"}}) {
        MapScene m(3, c.level);
        EXPECT_EQ(m.Strip(), c.strip) << "level " << c.level;
    }
}

TEST(GameManager, TurnsTheStripTextsOnOnlyForTheSlotsFromTheCurrentLevel) {
    // Texts that the scene left inactive: levels 1 and 2 leave every one alone; from level 3 on, the
    // three slots from the current level show their numbers, and a gift level's stays hidden.
    struct Case {
        int level;
        const char* strip;
    };
    // At level 8 the "-" marks have two causes: slots 0 and 1 are left as the scene had them,
    // while the last slot is gift level 10.
    for (Case c :
         {Case{1, "cur:- soon:- soon:- soon:- soon:-"}, Case{2, "done:- cur:- soon:- soon:- soon:-"},
          Case{3, "done:- done:- cur:3 soon:4 soon:5"}, Case{8, "done:- done:- cur:8 soon:9 soonGift:-"},
          Case{11, "done:- done:- cur:11 soon:12 soon:13"}}) {
        MapScene m(3, c.level, /*textsActive=*/false);
        EXPECT_EQ(m.Strip(), c.strip) << "level " << c.level;
    }
}

TEST(GameManager, UsesTheSecondSkyFromMapSixtySix) {
    EXPECT_EQ(MapScene(65, 1).engine.scenes().activeScene()->sky().name, "day");
    EXPECT_EQ(MapScene(66, 1).engine.scenes().activeScene()->sky().name, "night");
}

TEST(GameManager, ShowsTheStoredStairSkinOnTheSceneryAndThePickups) {
    LocalData::curStairSkin = 1;
    MapScene m(1, 1);  // resets LocalData, so set the skin again and re-skin
    LocalData::curStairSkin = 1;
    m.manager->SetSceneStair();
    // "Stair" finds a scenery stair, since the pickup is called "Stair0"; "Look" finds the node
    // that holds the pickup's skins.
    for (const char* name : {"Stair", "Look"}) {
        Node* stair = m.engine.scenes().activeScene()->FindOrNull(name);
        EXPECT_FALSE(stair->GetChildOrNull(0)->activeSelf()) << name;
        EXPECT_TRUE(stair->GetChildOrNull(1)->activeSelf()) << name;
    }
}

TEST(GameManager, StartButtonStartsTheLevelAndCountsIt) {
    MapScene m(0, 1);
    m.engine.Frame(1 / 60.f);
    m.engine.scenes().activeScene()->FindOrNull("StartBtn")->GetComponent<Button>()->Click();
    EXPECT_TRUE(m.manager->gamePlay);
    EXPECT_FALSE(m.engine.scenes().activeScene()->FindOrNull("GamePlay")->activeSelf());
    EXPECT_TRUE(m.engine.scenes().activeScene()->FindOrNull("GameProcess")->activeSelf());
    EXPECT_EQ(Prefs::GetInt("GameCount", -1), 1);
}

TEST(GameManager, TheCountOfStartedLevelsStopsAtTheEndOfTheIntRange) {
    MapScene m(0, 1);
    LocalData::gameCount = std::numeric_limits<int32_t>::max();
    m.engine.Frame(1 / 60.f);
    m.engine.scenes().activeScene()->FindOrNull("StartBtn")->GetComponent<Button>()->Click();
    EXPECT_EQ(Prefs::GetInt("GameCount", -1), std::numeric_limits<int32_t>::max());
}

TEST(GameManager, ProgressBarFillsTowardsTheFinishAndCompletesWithinOneUnit) {
    MapScene m(0, 1);
    m.engine.Frame(1 / 60.f);
    m.manager->GamePlay();
    // Found by name, which works because the bar is the scene's only node called "Image"; the
    // strip's images sit on nodes called "Slot".
    Image* bar = m.engine.scenes().activeScene()->FindOrNull("Image")->GetComponent<Image>();
    float length = m.manager->sceneLength();
    m.player->SetPosition({0, 30, 20});  // the character's height does not count, the marker's does
    m.engine.Frame(1 / 60.f);
    EXPECT_NEAR(bar->fillAmount(), 1 - Vec3::Distance({0, 0, 20}, {0, 2, 40}) / length, 1e-5f);
    m.player->SetPosition({0, 0, 39.9f});  // 2.002 from the marker: still running
    m.engine.Frame(1 / 60.f);
    EXPECT_FALSE(m.manager->isDone());
    // The player then goes back to the start, which would lower the fill if the bar were still
    // being updated.
    m.manager->GameDone();
    m.player->SetPosition({0, 0, 0});
    m.engine.Frame(1 / 60.f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1) << "a completed bar no longer changes";
}

TEST(GameManager, PassingTheFirstRunMapDrawsTheNextFromAllSeventyFive) {
    MapScene m(0, 1);
    Random::Seed(7);
    for (int i = 1; i <= 75; ++i) LocalData::_passlevel.allMap.push_back(i);  // as the loading scene fills it
    m.manager->CreateMapData(true);
    // Map 0 is not in the rotation, so passing it removes nothing, and the newly drawn map stays
    // in the list until it is passed in turn.
    EXPECT_EQ(LocalData::_passlevel.allMap.size(), 75u);
    EXPECT_EQ(LocalData::_passlevel.level, std::vector<int32_t>{0});
    EXPECT_EQ(LocalData::curLevel, 2);
    EXPECT_GE(LocalData::curMap, 1);
    EXPECT_LE(LocalData::curMap, 75);
    EXPECT_EQ(Prefs::GetInt("CurMap", -1), LocalData::curMap);
}

TEST(GameManager, PassingTheLastMapOfACycleStartsANewOne) {
    MapScene m(42, 80);
    // Passing 42 leaves no map to draw. The record is emptied and stored first, then 1 … 75 are
    // put back in memory and the next map is drawn.
    LocalData::_passlevel.allMap = {42};
    LocalData::_passlevel.level = {0, 5};
    Random::Seed(3);
    m.manager->CreateMapData(true);
    EXPECT_EQ(Prefs::GetString("PassLevel", ""), R"({"allMap":[],"level":[]})")
        << "the emptied record is stored; the refill is stored with the next pass";
    ASSERT_EQ(LocalData::_passlevel.allMap.size(), 75u);
    EXPECT_EQ(LocalData::_passlevel.allMap.front(), 1);
    EXPECT_EQ(LocalData::_passlevel.allMap.back(), 75);
    EXPECT_TRUE(LocalData::_passlevel.level.empty());
    EXPECT_EQ(LocalData::curLevel, 81);
    EXPECT_EQ(m.manager->randomLevel(), LocalData::curMap);
}

TEST(GameManager, ASecondChoiceOfTheSameControllerNeverRepeatsTheFirst) {
    MapScene m(0, 1);
    for (int i = 1; i <= 75; ++i) LocalData::_passlevel.allMap.push_back(i);
    // A single draw from about 75 maps would seldom repeat by chance, so fifty seeds are tried to
    // make a repeat likely to show.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        Random::Seed(seed);
        m.manager->CreateMapData(true);
        int first = LocalData::curMap;
        LocalData::_passlevel.allMap.push_back(first);  // put it back so that it could be drawn again
        // Passing map 0 strikes nothing from the rotation, so the first choice can still be drawn;
        // passing that choice itself would take it out and prove nothing.
        LocalData::curMap = 0;
        m.manager->CreateMapData(true);
        EXPECT_NE(LocalData::curMap, first) << "seed " << seed;
    }
}

}  // namespace
}  // namespace plovane
