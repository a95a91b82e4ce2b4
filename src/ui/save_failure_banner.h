// SaveFailureBanner: the small banner "Progress cannot be saved" on the HUD. A failed write to the save
// store is reported to it (from any scene, or before one is loaded); the banner shows once per run on
// the HUD of the scene in play, for showSeconds of real time, and the game plays on beneath it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "progress/game_statics.h"

namespace plovane {

class SaveFailureBanner : public Component {
  public:
    float showSeconds = 4;  // real seconds on screen

    /// A write to the save store has failed.
    static void ReportFailure() {
        GameStatics::TieToCurrentEngine();
        _reported = true;
    }
    /// True once the banner has been on screen in this run.
    static bool shownThisRun() { return _shown; }
    /// Back to a fresh run (GameStatics does it when the engine goes; tests).
    static void ResetForTests() { _reported = _shown = false; }

    void OnStart() override;
    void OnFrame() override;

  private:
    Routine Show();

    static inline bool _reported = false;
    static inline bool _shown = false;
};

}  // namespace plovane
