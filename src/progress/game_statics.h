// GameStatics: how the game's static fields are cleared. LocalData's values, Config's flags, the
// save-failure banner's flags and the controllers' `instance` handles (GameManager, PlayerManager,
// MenuManager::UI, AudioManager, SkinController, RewardManager, AdsManager) mirror one engine's world,
// so they go with that engine: each class registers the clearing of its own statics beside their
// definition, the game calls that fill them tie the game's statics to the current engine, and when that
// engine goes every registered clearing runs, setting them back to the values of a fresh process. A new
// Engine therefore starts the game from nothing, as a new process would.
#pragma once

namespace plovane {

class GameStatics {
  public:
    GameStatics() = delete;

    /// Ties the game's statics to the current engine: they are cleared when it goes. Nothing with no
    /// engine or when already tied to it.
    static void TieToCurrentEngine();
    /// Sets every static field of the game back to its fresh value: runs every registered clearing.
    static void Clear();
    /// Adds `clear` to what Clear() runs; true, so that a namespace-scope constant of the class's own
    /// file can register it: `const bool kCleared = GameStatics::Register([] { ... });`.
    static bool Register(void (*clear)());
};

}  // namespace plovane
