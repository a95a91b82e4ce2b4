// StagePilot: the player of --stage NAME, which brings the game to a screen that the autopilot does not
// stop at, so that a screenshot can show it. Like the autopilot it only taps buttons through the real
// input path; unlike it, it stops once the stage is reached:
//   "settings"     on the home screen, taps the settings button; the panel stays open
//   "settings-off" as "settings", then taps each switch that is on, so that every one shows off
//   "failure"      taps start and never builds: the runner hits the first wall and the run fails
//   "rewarded-ad"  as "failure", then, once the failure panel has settled, taps its skip button
//                  (again until one has loaded), which shows a rewarded advertisement
//   "shop"         on the home screen, taps the skin shop's button; the role list shows
//   "shop-stair"   as "shop", then brings the stair list to the front
//   "shop-draw"    as "shop", then watches the shop's coin advertisements until 5000 coins are saved
//                  and taps the unlock button: a draw runs
#pragma once

#include <string>

#include "app/pointer_tapper.h"

namespace plovane {

class Engine;

class StagePilot {
  public:
    /// True for the names above.
    static bool IsStage(const std::string& name);

    StagePilot(Engine& engine, std::string stage)
        : engine_(engine), tapper_(engine), stage_(std::move(stage)) {}

    /// Decides this frame's pointer events; call before Engine::Frame.
    void BeforeFrame();

  private:
    Engine& engine_;
    PointerTapper tapper_;
    std::string stage_;
    bool done_ = false;           // the stage is reached: nothing more to do
    double failedAt_ = -1;        // unscaled seconds when the failure panel was first seen
    double settingsOpenAt_ = -1;  // unscaled seconds when the settings panel was first seen
    double waitUntil_ = 0;        // unscaled seconds: the next tap in the shop waits for this

    void _shop(Node& canvas, double now);
};

}  // namespace plovane
