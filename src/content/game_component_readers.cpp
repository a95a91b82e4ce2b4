#include "content/game_component_readers.h"

#include "content/content_reader.h"
#include "platform/node.h"
#include "progress/game_manager.h"
#include "progress/loading_controller.h"

namespace plovane {

namespace {
constexpr size_t kSkyCount = 2;  // maps up to 65, then maps 66 on

void ReadGameManager(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* manager = node.AddComponent<GameManager>();
    manager->curLevelSprite = r.String("curLevelSprite");
    manager->doneLevelSprite = r.String("doneLevelSprite");
    manager->soonLevelSprite = r.String("soonLevelSprite");
    manager->curGiftLevelSprite = r.String("curGiftLevelSprite");
    manager->soonGiftLevelSprite = r.String("soonGiftLevelSprite");
    if (r.Has("skyBox")) {
        manager->skyBox = r.SkyList("skyBox");
        if (manager->skyBox.size() != kSkyCount && !r.failed())
            r.Error("skyBox", "expected " + std::to_string(kSkyCount) + " skies, got " +
                                  std::to_string(manager->skyBox.size()));
    }
    r.Object("settingsData", [&](ContentReader& s) {
        SettingsData& settings = manager->settingsData;
        settings.music = s.Bool("music", settings.music);
        settings.sound = s.Bool("sound", settings.sound);
        settings.haptic = s.Bool("haptic", settings.haptic);
    });
}

void ReadLoadingController(Node& node, const nlohmann::json&, ContentReader&) {
    node.AddComponent<LoadingController>();
}
}  // namespace

void RegisterGameComponentReaders(ComponentReaders& readers) {
    readers.Register("GameManager", ReadGameManager);
    readers.Register("LoadingController", ReadLoadingController);
}

ContentRequirements GameContentRequirements() {
    ContentRequirements required;
    required.RequireNodes("Loading", {"Canvas", "Canvas/Logo", "Canvas/Progress", "Canvas/Content/Bg",
                                      "Canvas/Content/Bg/Rotate", "Canvas/Content/Cloud/Cloud1",
                                      "Canvas/Content/Cloud/Cloud2"});
    required.RequireNodes(
        "Map", {"SceneMap", "SceneMap/VictoryBox/Progress", "Canvas/GamePlay/StartBtn",
                "Canvas/GamePlay/Level", "Canvas/GameProcess/Progress/Image",
                "Canvas/GameProcess/Progress/Current", "Canvas/GameProcess/Progress/Next", "Player"});
    return required;
}

}  // namespace plovane
