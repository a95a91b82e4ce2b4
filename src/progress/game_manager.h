// GameManager: the level controller of a map scene. Prepares the map (sky, finish marker, scenery
// stair skins), shows the home panel with the level strip and the start button, starts the level,
// moves the progress bar, holds the game-state flags, chooses and saves the next map when a level is
// passed, and loads map scenes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "progress/settings_data.h"

namespace plovane {

class Image;
class Node;

class GameManager : public Component {
  public:
    static inline Handle<GameManager> instance;  // the level controller of the current scene

    bool gamePlay = false;      // a level is running
    bool gameOver = false;      // the run ended on an obstacle
    bool gameVictory = false;   // the finish line was crossed
    SettingsData settingsData;  // live settings; the scene's record, then the stored one

    // Scene values: sprites of the level strip's slots, and the two skies (maps up to 65, then 66 on).
    std::string curLevelSprite;
    std::string doneLevelSprite;
    std::string soonLevelSprite;
    std::string curGiftLevelSprite;
    std::string soonGiftLevelSprite;
    std::vector<SkyMaterial> skyBox;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    /// The start button: click cue, home panel off, in-level panel on, the run starts, gameCount + 1.
    void GamePlay();
    /// An obstacle ended the run: flags, then the failure panel's routine.
    void GameOver();
    /// Completes the progress bar and stops its updates.
    void GameDone();
    /// Records the map as passed (when isVictory), restarts an exhausted cycle, then draws and saves
    /// the next map.
    void CreateMapData(bool isVictory);
    /// Loads the scene "Map<LocalData.curMap>" in place of this one.
    void JumpScene();
    /// Shows LocalData.curStairSkin on every decorative stair of the scenery and every stair pickup.
    void SetSceneStair();
    /// Fills the level numbers and the level strip.
    void InitLevel();

    // Read by tests and the progress bar.
    float sceneLength() const { return _sceneLength; }
    bool isDone() const { return _isDone; }
    int randomLevel() const { return _randomLevel; }

  private:
    /// Stored skin ids beyond the skins this scene shows read as 0.
    static void ForgetUnknownSkins(Scene* scene);
    void InstantiateMap();
    void GetSceneStair();
    void InitMapData();
    int RandomLevel();
    /// Gives strip slot `slot` its sprite and number; sets its "Text" active when showNumber holds a value.
    void SetStripSlot(int slot, const std::string& sprite, int number, std::optional<bool> showNumber);

    Handle<Node> _canvas;
    Handle<Node> _gamePlay;
    Handle<Node> _gameProcess;
    Handle<Node> _gameLevel;
    Handle<Node> _player;
    Vec3 _playerPos{};
    Handle<Node> _victoryPos;
    Handle<Image> _progress;
    float _sceneLength = 0;
    bool _isDone = false;
    Handle<Node> _sceneMap;
    int _randomLevel = 0;
    std::vector<Handle<Node>> _sceneStair;
};

}  // namespace plovane
