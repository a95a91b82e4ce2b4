// A map scene's HUD built in code for HUD tests: level controller, sound player and the canvas with
// the coin counter, the victory, failure and settings panels.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/sound_source.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "support/test_scene.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane::test {

// Constructing the fixture only sets progress and registers scene builders; no node exists until
// Load() makes the engine call Build. The builders capture `this`, so the object has to stay where
// it was constructed. `engine` is declared first because `events` is constructed from it.
struct HudScene {
    Engine engine;
    EventSystem events{engine};
    FunctionSceneSource source;
    int loads = 0;  // scene builds so far (a reload after restart counts)

    explicit HudScene(int curLevel = 5, int coins = 0) {
        // The level and the coin balance are static state outside the scene, so they are written
        // here, before a build can create the controllers.
        LocalData::curLevel = curLevel;
        Prefs::SetInt("GameCoin", coins);
        // Appends the numbers 1 to 75; 0 is left out although Map0 is a loadable scene too.
        for (int m = 1; m <= 75; ++m) LocalData::_passlevel.allMap.push_back(m);
        source.templates["SkinAddCoin"] = [] {
            auto n = std::make_unique<Node>("SkinAddCoin");
            n->AddComponent<UiRect>();
            n->AddComponent<Image>();
            return n;
        };
        source.scenes["Map0"] = [this](Scene& s) { Build(s); };
        // Every map name leads to the same Build, so a test that moves on to another level meets
        // the same HUD there.
        for (int m = 1; m <= 75; ++m)
            source.scenes["Map" + std::to_string(m)] = [this](Scene& s) { Build(s); };
        engine.scenes().SetSource(&source);
        for (int m = 0; m <= 75; ++m) engine.scenes().RegisterScene("Map" + std::to_string(m));
    }

    // Walks `path` from `parent`, reusing nodes that exist and creating the missing ones with a
    // UiRect. `active` is applied to the last node only, so Ui(canvas, "Reward/Plane", false)
    // leaves Reward itself active. Naming an existing node again resets its active flag, with true
    // as the default.
    static Node* Ui(Node* parent, const std::string& path, bool active = true) {
        Node* n = parent;
        size_t start = 0;
        // For "Coin/Text" the first pass finds the slash at 4 and takes "Coin", then start becomes
        // 5; the second finds no slash, takes "Text" and breaks.
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Node* next = n->FindOrNull(part);
            if (!next) {
                next = n->CreateChild(part);
                next->AddComponent<UiRect>();
            }
            n = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        n->SetActive(active);
        return n;
    }
    // Returns the new component, so a setter can be chained onto the call, as with the alpha of
    // the masks below.
    template <class T, class... Args>
    static T* With(Node* n, Args&&... args) {
        return n->AddComponent<T>(std::forward<Args>(args)...);
    }

    /// Runs after the HUD is built, before the controllers are added (a shop, a room).
    std::function<void(Scene&, Node* canvas)> extraBuild;

    void Build(Scene& s) {
        ++loads;
        s.CreateRoot("SceneMap")->CreateChild("VictoryBox")->CreateChild("Progress");
        s.CreateRoot("Player");
        Node* canvas = s.CreateRoot("Canvas");
        canvas->AddComponent<UiRect>();
        canvas->AddComponent<Canvas>();
        With<Text>(Ui(canvas, "Coin/Text"));
        With<Button>(Ui(canvas, "GamePlay/StartBtn"));
        Ui(canvas, "GamePlay/Level");
        With<Button>(Ui(canvas, "GamePlay/SettingBtn"));
        // The panel is switched off by its own call; the later calls that pass through it only
        // touch the flags of their last node, so it stays off.
        Ui(canvas, "GameProcess", false);
        With<Image>(Ui(canvas, "GameProcess/Progress/Image"));
        With<Text>(Ui(canvas, "GameProcess/Progress/Current"));
        With<Text>(Ui(canvas, "GameProcess/Progress/Next"));
        With<Button>(Ui(canvas, "GameProcess/SettingBtn"));
        Node* victory = Ui(canvas, "GameVictory", false);
        // The panel's starting pose is invisible: mask at alpha 0 and content at scale 0. A test
        // can therefore tell a panel that was merely activated from one that was also animated in.
        With<Image>(Ui(victory, "Mask"))->SetAlpha(0);
        Ui(victory, "Content")->SetLocalScale({0, 0, 0});
        Ui(victory, "Content/Title");
        With<Text>(Ui(victory, "Content/Coin/Text"));
        Ui(victory, "Content/Coin/Icon");
        With<Button>(Ui(victory, "Btn/AdButton"));
        With<Button>(Ui(victory, "Btn/NextBtn/NoButton"));
        With<Button>(Ui(victory, "Btn/NextBtn/GiftButton", false));
        Node* fail = Ui(canvas, "GameOver", false);
        With<Image>(Ui(fail, "Mask"))->SetAlpha(0);
        Ui(fail, "Title");
        With<Button>(Ui(fail, "Button/SkipBtn"));
        Node* restart = Ui(fail, "Button/RestartBtn");
        With<Button>(restart);
        With<CanvasGroup>(restart)->SetAlpha(0);
        Ui(canvas, "Reward/Plane", false);
        Node* settings = Ui(canvas, "Settings", false);
        With<Image>(Ui(settings, "Mask"))->SetAlpha(0);
        Ui(settings, "Plane")->SetLocalScale({0, 0, 0});
        With<Button>(Ui(settings, "Plane/HomeBtn"));
        With<Button>(Ui(settings, "Plane/Content/Close"));
        for (const char* t : {"Music", "Sound", "Haptic"})
            With<Toggle>(Ui(settings, std::string("Plane/Content/") + t));
        if (extraBuild) extraBuild(s, canvas);
        // Added after the canvas nodes and whatever extraBuild contributed, so the whole HUD tree
        // is in place by the time this component is attached.
        canvas->AddComponent<MenuManager>();
        s.CreateRoot("Main")->AddComponent<GameManager>();
        // The instance handle is static, so it can still be valid when a later scene is built; in
        // that case no second sound player is made.
        if (!AudioManager::instance.IsValid()) {
            Node* audio = s.CreateRoot("Audio");
            auto* sound = audio->AddComponent<AudioManager>();
            // Each pair ties a handle field of AudioManager to a clip name, which also names the
            // child node carrying the source.
            for (auto [field, clip] :
                 {std::pair{&AudioManager::background, "music"}, std::pair{&AudioManager::check, "check"},
                  std::pair{&AudioManager::coin, "coin"}, std::pair{&AudioManager::confetti, "confetti"},
                  std::pair{&AudioManager::skin, "skin"}}) {
                Node* n = audio->CreateChild(clip);
                // The clip is a C string; wrapping it in std::string compares the characters
                // instead of the pointers. The flag comes out true for "music" alone.
                sound->*field =
                    n->AddComponent<SoundSource>(SoundSourceDef{clip, 0.2f, std::string(clip) == "music", 1});
            }
        }
    }

    void Load(const std::string& scene = "Map0") {
        engine.scenes().LoadScene(scene);
        Frames(2);
    }
    void Frames(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(seconds);
    }
    /// Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds) { Frames(int(std::lround(seconds * 60))); }
    // These accessors dereference what the static handles resolve to, so they need a loaded scene.
    MenuManager& menu() { return *MenuManager::UI.Resolve(); }
    GameManager& game() { return *GameManager::instance.Resolve(); }
    // The path is relative to the Canvas root, for example "GameVictory/Btn/AdButton".
    Node* Find(const std::string& path) {
        return engine.scenes().activeScene()->FindOrNull("Canvas")->FindOrNull(path);
    }
    std::string TextAt(const std::string& path) { return Find(path)->GetComponent<Text>()->text(); }
    AudioManager& audio() { return *AudioManager::instance.Resolve(); }
};

}  // namespace plovane::test
