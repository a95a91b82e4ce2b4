#include "progress/game_manager.h"

#include <string>

#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "runner/player_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { GameManager::instance.Reset(); });

namespace {
constexpr int kSecondSkyFromMap = 66;  // maps above 65 use the second sky
constexpr float kFinishDistance = 1;   // the bar completes this close to the finish marker

void SetText(Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<Text>()) t->SetText(text);
}
}  // namespace

void GameManager::OnCreate() {
    GameManager* current = instance.Resolve();
    GameStatics::TieToCurrentEngine();
    // A controller that is still alive keeps the handle; this one takes it when the handle
    // resolves to nothing. The tie above comes first, so the stored handle is cleared with the
    // engine.
    if (!current || current == this) instance = Handle<GameManager>(this);

    Scene* scene = node().scene();
    _sceneMap = scene ? scene->FindOrNull("SceneMap") : nullptr;
    Node* canvas = scene ? scene->FindOrNull("Canvas") : nullptr;
    _canvas = canvas;
    _player = scene ? scene->FindOrNull("Player") : nullptr;
    if (canvas) {
        _gamePlay = canvas->FindOrNull("GamePlay");
        _gameProcess = canvas->FindOrNull("GameProcess");
        if (Node* home = _gamePlay.Resolve()) {
            _gameLevel = home->FindOrNull("Level");
            if (Node* start = home->FindOrNull("StartBtn"))
                if (auto* button = start->GetComponent<Button>())
                    button->AddClickListener([this] { GamePlay(); });
        }
        if (Node* fill = canvas->FindOrNull("GameProcess/Progress/Image"))
            _progress = fill->GetComponent<Image>();
    }
    // A damaged record reads as the scene's one; the settings panel's next write replaces it.
    settingsData = JsonUtility::FromJsonOr(Prefs::GetString("Settings", JsonUtility::ToJson(settingsData)),
                                           settingsData);
    // Has to run before InstantiateMap: SetSceneStair hides a stair's skins and then shows the
    // child numbered curStairSkin, so an id past the last child would leave the stair with no
    // visible skin.
    ForgetUnknownSkins(scene);
    InstantiateMap();
    InitLevel();
}

void GameManager::ForgetUnknownSkins(Scene* scene) {
    // The skins shown are the shop's models, one child per skin id.
    Node* models = scene ? scene->FindOrNull("SkinModel") : nullptr;
    Node* roles = models ? models->FindOrNull("Role/Model") : nullptr;
    Node* stairs = models ? models->FindOrNull("Stair/KnapsackStair") : nullptr;
    Node* player = scene ? scene->FindOrNull("Player") : nullptr;
    // Without the shop's role models, the player's own models give the count. A count of 0 tells
    // LocalData to leave that id unchecked.
    if (!roles && player) roles = player->FindOrNull("Model");
    LocalData::ForgetUnknownSkins(roles ? roles->childCount() : 0, stairs ? stairs->childCount() : 0);
}

void GameManager::OnStart() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetBackground();
}

void GameManager::InstantiateMap() {
    if (!skyBox.empty()) {
        // The second entry needs two skies in the list: with one sky, map 66 falls back to entry 0
        // like map 65.
        size_t entry = LocalData::curMap >= kSecondSkyFromMap && skyBox.size() > 1 ? 1 : 0;
        if (Scene* scene = node().scene()) scene->SetSky(skyBox[entry]);
    }
    Node* map = _sceneMap.Resolve();
    _victoryPos = map ? map->FindOrNull("VictoryBox/Progress") : nullptr;
    Node* player = _player.Resolve();
    Node* victory = _victoryPos.Resolve();
    // Measured once during set-up as the full length of the bar. It stays 0 when either node is
    // missing, and OnFrame then leaves the bar alone instead of dividing by zero.
    if (player && victory) _sceneLength = Vec3::Distance(player->position(), victory->position());
    GetSceneStair();
}

void GameManager::GetSceneStair() {
    Node* map = _sceneMap.Resolve();
    if (!map) return;
    if (Node* stairs = map->FindOrNull("SceneStair"))
        for (auto& group : stairs->children())
            for (auto& stair : group->children()) _sceneStair.push_back(Handle<Node>(stair.get()));
    // The course's stair pickups wear the skin too: each one's spinning picture ("Look") holds one
    // look per skin ("Skin0", …).
    auto addPickups = [this](auto& self, Node& node) -> void {
        for (auto& child : node.children()) {
            Node* look = child->CompareTag("Stair") ? child->FindOrNull("Look") : nullptr;
            if (look && look->FindOrNull("Skin0"))
                _sceneStair.push_back(Handle<Node>(look));
            else
                self(self, *child);
        }
    };
    addPickups(addPickups, *map);
    SetSceneStair();
}

void GameManager::SetSceneStair() {
    // The skin id is the child index under a stair. Old skins are hidden before the chosen one is
    // shown, so calling this again after curStairSkin changes swaps the skin.
    for (auto& handle : _sceneStair) {
        Node* stair = handle.Resolve();
        if (!stair) continue;
        for (auto& skin : stair->children())
            if (skin->activeSelf()) skin->SetActive(false);
        if (Node* chosen = stair->GetChildOrNull(LocalData::curStairSkin)) chosen->SetActive(true);
    }
}

// The slot is a child index of the strip. A slot the strip doesn't have is ignored, so InitLevel
// can address slots 0 to 4 without checking the strip's length. An empty showNumber leaves the
// active state of "Text" as it is.
void GameManager::SetStripSlot(int slot, const std::string& sprite, int number,
                               std::optional<bool> showNumber) {
    Node* strip = _gameLevel.Resolve();
    Node* node = strip ? strip->GetChildOrNull(slot) : nullptr;
    if (!node) return;
    if (auto* image = node->GetComponent<Image>()) image->SetSprite(sprite);
    if (Node* text = node->FindOrNull("Text")) {
        SetText(text, std::to_string(number));
        if (showNumber) text->SetActive(*showNumber);
    }
}

void GameManager::InitLevel() {
    const int level = LocalData::curLevel;
    if (Node* process = _gameProcess.Resolve()) {
        SetText(process->FindOrNull("Progress/Current"), std::to_string(level));
        SetText(process->FindOrNull("Progress/Next"), std::to_string(int64_t(level) + 1));
    }
    Node* strip = _gameLevel.Resolve();
    const int slots = strip ? strip->childCount() : 0;
    // From level 3 on, the three slots from the current level switch their "Text": on for a number, off
    // for a gift picture. Every other slot keeps the state the scene gave it.
    if (level == 1) {
        SetStripSlot(0, curLevelSprite, 1, std::nullopt);
        for (int k = 1; k < slots; ++k) SetStripSlot(k, soonLevelSprite, k + 1, std::nullopt);
    } else if (level == 2) {
        SetStripSlot(0, doneLevelSprite, 1, std::nullopt);
        SetStripSlot(1, curLevelSprite, 2, std::nullopt);
        for (int k = 2; k < slots; ++k) SetStripSlot(k, soonLevelSprite, k + 1, std::nullopt);
    } else {
        SetStripSlot(0, doneLevelSprite, level - 2, std::nullopt);
        SetStripSlot(1, doneLevelSprite, level - 1, std::nullopt);
        for (int k = 2; k <= 4; ++k) {
            int n = level + (k - 2);
            bool gift = n % 10 == 0;  // every tenth level is a gift level: its picture stands alone
            const std::string& sprite = k == 2 ? (gift ? curGiftLevelSprite : curLevelSprite)
                                               : (gift ? soonGiftLevelSprite : soonLevelSprite);
            SetStripSlot(k, sprite, n, !gift);
        }
    }
}

void GameManager::OnFrame() {
    if (!gamePlay || _isDone) return;
    Node* player = _player.Resolve();
    Node* victory = _victoryPos.Resolve();
    if (!player || !victory) return;
    Vec3 p = player->position();
    // The player's height is dropped, so climbing does not change the measured distance.
    _playerPos = {p.x, 0, p.z};
    float d = Vec3::Distance(_playerPos, victory->position());
    if (d < kFinishDistance) {
        GameDone();
    } else if (Image* bar = _progress.Resolve(); bar && _sceneLength > 0) {
        // With a scene length of 200 and 50 left to go, the bar shows 1 - 50 / 200 = 0.75. A
        // player farther away than the start gives a negative value.
        bar->SetFillAmount(1 - d / _sceneLength);  // the image clamps to 0 … 1
    }
}

void GameManager::GameDone() {
    if (Image* bar = _progress.Resolve()) bar->SetFillAmount(1);
    // Nothing in this class sets the flag back, so the bar stays full until a new scene brings a
    // new controller.
    _isDone = true;
}

void GameManager::GamePlay() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCheckSound();
    if (Node* home = _gamePlay.Resolve()) home->SetActive(false);
    if (Node* process = _gameProcess.Resolve()) process->SetActive(true);
    if (PlayerManager* player = PlayerManager::instance.Resolve()) player->GamePlay();
    gamePlay = true;
    gameOver = false;
    gameVictory = false;
    LocalData::SetCurGameCount(AddSaturating(LocalData::gameCount, 1));
    EventLog::Write("level_started", {{"map", LocalData::curMap}, {"level", LocalData::curLevel}});
}

void GameManager::GameOver() {
    // With this flag down OnFrame returns at once, so the bar stays where the run ended.
    gamePlay = false;
    gameOver = true;
    EventLog::Write("level_failed", {{"map", LocalData::curMap}, {"level", LocalData::curLevel}});
    // The failure panel's routine belongs to this controller, so it ends with the scene.
    if (MenuManager* menu = MenuManager::UI.Resolve()) StartRoutine(menu->GameOver());
}

void GameManager::CreateMapData(bool isVictory) {
    if (isVictory) {
        // Takes the passed map off allMap before the draw below, so it cannot come up again in
        // this cycle unless the list has just been refilled.
        LocalData::SetPassLevel();
        if (LocalData::_passlevel.allMap.empty()) {
            // The cycle is over: start a new one with every map.
            LocalData::_passlevel.level.clear();
            LocalData::_passlevel.allMap.clear();
            // This write must come before InitMapData, which reads the record back through
            // GetCurMap; without it the finished cycle's level list would return from the store.
            Prefs::SetString("PassLevel", JsonUtility::ToJson(LocalData::_passlevel));
            InitMapData();
        }
    }
    int idx = RandomLevel();
    // Remembered so that a second draw by this controller avoids the same map.
    _randomLevel = LocalData::_passlevel.allMap[idx];
    LocalData::SetCurMap(_randomLevel);
}

void GameManager::InitMapData() {
    // Reading comes first because it replaces the list in memory; the fill then acts on an empty
    // list and leaves one with maps untouched.
    LocalData::GetCurMap();
    LocalData::FillEmptyAllMap();
}

int GameManager::RandomLevel() {
    auto& all = LocalData::_passlevel.allMap;
    if (all.empty()) InitMapData();  // never expected: every caller has a non-empty list
    // Only a second choice by the same controller could repeat the first; a one-entry list equal to
    // it cannot be avoided and is taken rather than drawing for ever.
    int idx = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        idx = Random::Range(0, int(all.size()));
        if (all[idx] != _randomLevel) break;
    }
    return idx;
}

void GameManager::JumpScene() {
    // A curMap of 12 loads "Map12", the same naming LoadingController uses.
    SceneManager::Get().LoadScene("Map" + std::to_string(LocalData::curMap));
}

}  // namespace plovane
