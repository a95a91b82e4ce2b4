// GameStatics: the one place where the game's static fields are cleared. LocalData's values, Config's
// flags, the save-failure banner's flags and the controllers' `instance` handles (GameManager,
// PlayerManager, MenuManager::UI, AudioManager, SkinController, RewardManager, AdsManager) mirror one
// engine's world, so they go with that engine: the game calls that fill them tie the game's statics to
// the current engine, and when that engine goes they are all set back to the values of a fresh process.
// A new Engine therefore starts the game from nothing, as a new process would.
#pragma once

namespace plovane {

class GameStatics {
  public:
    GameStatics() = delete;

    /// Ties the game's statics to the current engine: they are cleared when it goes. Nothing with no
    /// engine or when already tied to it.
    static void TieToCurrentEngine();
    /// Sets every static field of the game back to its fresh value.
    static void Clear();
};

}  // namespace plovane
