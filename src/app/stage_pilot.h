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
//   "tip-1" … "tip-4"  plays as the autopilot does until the first, second, third or fourth tip panel of the
//                  run opens, then stops with the panel up
//   "orbit"        plays as the autopilot does until the runner lands on the victory run, then stops:
//                  the victory orbit swings on under the victory panel
// Reaching the stage writes the event "stage_reached" (field stage), so a screenshot can be timed by it.
#pragma once

#include <string>

#include "app/autopilot.h"
#include "app/pointer_tapper.h"

namespace plovane {

class Engine;

class StagePilot {
  public:
    /// True for the names above.
    static bool IsStage(const std::string& name);

    StagePilot(Engine& engine, std::string stage)
        : engine_(engine), tapper_(engine), autopilot_(engine), stage_(std::move(stage)) {}

    /// Decides this frame's pointer events; call before Engine::Frame.
    void BeforeFrame();

  private:
    Engine& engine_;
    PointerTapper tapper_;
    Autopilot autopilot_;  // plays the "tip-" and "orbit" stages up to their moment
    std::string stage_;
    bool done_ = false;           // the stage is reached: nothing more to do
    double failedAt_ = -1;        // unscaled seconds when the failure panel was first seen
    double settingsOpenAt_ = -1;  // unscaled seconds when the settings panel was first seen
    double waitUntil_ = 0;        // unscaled seconds: the next tap in the shop waits for this
    int tipsOpened_ = 0;          // tip panels seen opening in this run
    bool tipWasUp_ = false;       // a tip panel was up on the last frame

    void _reached();
    void _shop(Node& canvas, double now);
    void _tip(Node& canvas);
};

}  // namespace plovane
