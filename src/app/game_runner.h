// GameRunner: the program around the game: opens the save store and the content, makes the engine,
// starts at the loading scene and runs frames until an exit condition (time, level results, a
// content error). The headless driver runs it with a fixed 1/60 s frame; the window front end drives
// the same frames and draws after each. SIGTERM, SIGINT and SIGHUP end the run after the frame they
// arrive in, in every mode, as any exit does (reason "signal", status 0); SIGXFSZ is ignored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/event_digest.h"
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
class ReplayPlayer;
struct Replay;
class ReplayRecorder;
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
    /// Valid until the next call. From the first call on, the descriptions carry the sound events.
    const PlvFrame& DescribeFrame(Vec2 screenPixels, bool drawn = true);

    Engine& engine() { return *engine_; }
    /// Level results (passed or failed) so far.
    int levelResults() const { return levelResults_; }
    const SettingsFile& settings() const { return settings_; }
    /// Ends the program at the end of this frame with `reason` in the event log.
    void RequestExit(std::string reason, int status = 0);
    /// Plays a replay (--replay): the front end's own pointer input is not heard.
    bool replaying() const { return replayPlayer_ != nullptr; }

  private:
    // ---- replays (game_runner_replay.cpp) ----
    /// --replay: reads the replay and takes its settings and seed; an exit status when it cannot.
    std::optional<int> _readReplay();
    /// After the store opened: a replay's records go in, a recording's are read; an exit status when a
    /// replay finds saves there already.
    std::optional<int> _startStore(const std::filesystem::path& dataDir);
    /// After the content loaded: a replay of other content is refused; a recording starts.
    std::optional<int> _startReplayAfterContent(const std::string& contentDigest);
    /// Before each frame: a replay's input, or a recording's line; the seconds the frame gets.
    float _replayBeforeFrame(float realSeconds);
    /// The frame's seconds while recording: real time in whole 1/60 s steps (a few a frame at most), so
    /// that a replay needs a line only when a frame took more than one.
    float _steppedSeconds(float realSeconds);
    /// At the end: the recording's last line, or the replay's verdict on stderr; the exit status.
    int _endReplay(int status);

    std::unique_ptr<ReplayPlayer> replayPlayer_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<Replay> replay_;                      // read in _readReplay, played from _startStore on
    std::map<std::string, nlohmann::json> startRecords_;  // the store at the start, for a recording
    std::filesystem::path freshDataDir_;                  // made for a replay; removed at the end
    EventDigest digest_;
    int64_t frame_ = 0;       // frames run so far
    bool adShowing_ = false;  // a full-screen ad was on screen after the last frame
    double stepLag_ = 0;      // real seconds not yet given to the game while recording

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
    bool listening_ = false;  // the describer hears the sound sources (from the first description)
    int levelResults_ = 0;    // level_passed and level_failed events so far
    std::string exitReason_;
    std::string exitSignal_;  // the name of the signal that ended the run, if one did
    int exitStatus_ = 0;
    bool exitRequested_ = false;
};

}  // namespace plovane
