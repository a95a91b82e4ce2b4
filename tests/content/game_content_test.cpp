// The game's own content/: it loads without a fault, every scene builds, and the controllers find
// what they look for in it.
#include <gtest/gtest.h>

#include "content/content_library.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/slider.h"
#include "platform/text.h"
#include "progress/game_manager.h"
#include "progress/loading_controller.h"
#include "progress/local_data.h"

namespace plovane {
namespace {

std::unique_ptr<ContentLibrary> LoadGameContent() {
    std::string error;
    auto library = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

TEST(GameContent, LoadsWithoutFaultsAndListsLoadingThenTheSeventySixMaps) {
    auto library = LoadGameContent();
    ASSERT_NE(library, nullptr);
    std::vector<std::string> expected{"Loading"};
    for (int n = 0; n <= 75; ++n) expected.push_back("Map" + std::to_string(n));
    EXPECT_EQ(library->sceneNames(), expected);
}

TEST(GameContent, EveryRegisteredSceneBuildsWithItsFinishFartherOnEachMap) {
    auto library = LoadGameContent();
    ASSERT_NE(library, nullptr);
    Engine engine;
    library->RegisterScenes(engine.scenes());
    ASSERT_EQ(engine.scenes().sceneCount(), 77);
    for (const std::string& name : library->sceneNames()) {
        SCOPED_TRACE(name);
        Scene scene(name, engine.scenes().BuildIndexOf(name));
        std::string error;
        ASSERT_TRUE(library->BuildScene(name, scene, &error)) << error;
        ASSERT_NE(scene.FindOrNull("Canvas"), nullptr);
        if (name == "Loading") continue;
        int n = std::stoi(name.substr(3));
        EXPECT_EQ(engine.scenes().BuildIndexOf(name), n + 1);
        Node* finish = scene.FindOrNull("SceneMap")->FindOrNull("VictoryBox/Progress");
        ASSERT_NE(finish, nullptr);
        EXPECT_FLOAT_EQ(finish->position().z, 60.0f + n);
        if (Node* stairs = scene.FindOrNull("SceneStair")) {
            EXPECT_EQ(stairs->childCount(), 2);
            for (auto& group : stairs->children())
                for (auto& stair : group->children())
                    EXPECT_EQ(stair->childCount(), 2) << stair->PathForMessages();
        }
    }
}

struct LiveContent {
    std::unique_ptr<ContentLibrary> library = LoadGameContent();
    Engine engine;

    LiveContent() {
        Prefs::Attach(nullptr);
        Prefs::ResetMemory();
        LocalData::ResetForTests();
        Canvas::SetScreenSize({1080, 1920});
        if (!library) return;
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library.get());
    }
    Scene* Load(const std::string& name) {
        engine.scenes().LoadScene(name);
        engine.Frame(1 / 60.f);  // the load
        engine.Frame(1 / 60.f);  // first enable
        EXPECT_EQ(engine.scenes().contentError(), "");
        return engine.scenes().activeScene();
    }
};

TEST(GameContent, AMapSceneWakesItsLevelControllerWithEverythingItLooksFor) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    LocalData::curMap = 12;
    LocalData::curLevel = 1;
    Scene* scene = live.Load("Map12");
    ASSERT_NE(scene, nullptr);
    GameManager* manager = GameManager::instance.Resolve();
    ASSERT_NE(manager, nullptr);
    EXPECT_FLOAT_EQ(manager->sceneLength(), 72) << "the player starts at the origin, the finish 72 ahead";
    EXPECT_EQ(manager->skyBox.size(), 2u);
    EXPECT_FALSE(manager->curGiftLevelSprite.empty());
    Node* strip = scene->FindOrNull("Canvas")->FindOrNull("GamePlay/Level");
    ASSERT_EQ(strip->childCount(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(strip->GetChildOrNull(k)->FindOrNull("Text")->GetComponent<Text>()->text(),
                  std::to_string(k + 1));

    Node* start = scene->FindOrNull("Canvas")->FindOrNull("GamePlay/StartBtn");
    start->GetComponent<Button>()->Click();
    EXPECT_TRUE(manager->gamePlay);
    EXPECT_TRUE(scene->FindOrNull("Canvas")->FindOrNull("GameProcess")->activeSelf());
}

TEST(GameContent, TheLoadingSceneLaysOutItsCanvasAndFillsTheSlider) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    Scene* scene = live.Load("Loading");
    ASSERT_NE(scene, nullptr);
    Node* canvas = scene->FindOrNull("Canvas");
    auto* controller = canvas->GetComponent<LoadingController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->canvasWidth(), 1080);
    Slider* slider = canvas->FindOrNull("Progress")->GetComponent<Slider>();
    ASSERT_NE(slider->handleNodeOrNull(), nullptr);
    EXPECT_GT(slider->value(), 0) << "the first step is taken on the first enable";
}

}  // namespace
}  // namespace plovane
