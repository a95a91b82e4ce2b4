// GameRunner: the program around the game: opens the save store and the content, makes the engine,
// starts at the loading scene and runs frames until an exit condition (time, level results, a
// content error). The headless driver runs it with a fixed 1/60 s frame; the window front end drives
// the same frames and draws after each.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/settings_file.h"
#include "frontend/api/frame_description.h"
#include "platform/core/math.h"

namespace plovane {

class Autopilot;
class ContentLibrary;
class DataDirLock;
class Engine;
class EventSystem;
class FrameDescriber;
class PhysicsWorld;
class PreferenceStore;
class StagePilot;

class GameRunner {
  public:
    explicit GameRunner(Options options);
    ~GameRunner();

    /// Opens store, settings and content and loads the loading scene. Returns an exit status when the
    /// program cannot start (the message is already on stderr), else nullopt.
    std::optional<int> Start();
    /// One frame of `realSeconds`. Returns an exit status once the program should end.
    std::optional<int> Frame(float realSeconds);
    /// Runs headless frames to the end (paced to the frame-rate target with --realtime).
    int RunHeadless();

    /// The description of the frame just run, for a screen of `screenPixels`: what it shows when
    /// `drawn` and there is a scene, else only the state a front end follows (the ad on screen).
    /// Valid until the next call.
    const PlvFrame& DescribeFrame(Vec2 screenPixels, bool drawn = true);

    Engine& engine() { return *engine_; }
    /// Level results (passed or failed) so far.
    int levelResults() const { return levelResults_; }
    const SettingsFile& settings() const { return settings_; }
    /// Ends the program at the end of this frame with `reason` in the event log.
    void RequestExit(std::string reason, int status = 0);

  private:
    Options options_;
    SettingsFile settings_;
    std::unique_ptr<DataDirLock> dataDirLock_;  // held while the store is open
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<EventSystem> eventSystem_;
    std::unique_ptr<Autopilot> autopilot_;
    std::unique_ptr<StagePilot> stagePilot_;  // --stage (the front end's hook)
    std::unique_ptr<FrameDescriber> describer_;
    int levelResults_ = 0;  // level_passed and level_failed events so far
    std::string exitReason_;
    int exitStatus_ = 0;
    bool exitRequested_ = false;
};

}  // namespace plovane
