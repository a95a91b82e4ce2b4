// The command line of the program: which front end, how long to run, where the data lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace plovane {

/// The program's exit statuses.
struct ExitStatus {
    static constexpr int kDone = 0;
    static constexpr int kWindowFailed = 1;  // the window, its GLES 3 context or its module
    static constexpr int kUsage = 2;
    static constexpr int kContentError = 3;
    static constexpr int kSaveStoreUnusable = 4;
    static constexpr int kReplayDiffers = 5;  // a replay played to its end logged other events
};

struct Options {
    bool headless = false;                      // no window, no audio device (also set by --realtime)
    bool realtime = false;                      // headless, frames paced to the frame-rate target
    bool autoplay = false;                      // the built-in player plays
    int autoplayLateFrames = 0;                 // ... and reacts this many frames late at most
    std::optional<int> levels;                  // exit after this many level results (> 0)
    std::optional<double> seconds;              // exit after this much game time, seconds (>= 0)
    std::optional<uint32_t> seed;               // seed of every random draw; none: from the clock
    std::filesystem::path dataDir;              // empty: PreferenceStore::DefaultDataDir()
    std::filesystem::path settingsFile;         // empty: DefaultSettingsPath() if that file exists
    std::filesystem::path contentDir;           // empty: the content/ the build was made from
    bool events = false;                        // the event log on stdout
    std::filesystem::path screenshotFile;       // empty: no screenshot
    std::optional<double> screenshotAtSeconds;  // game time of the screenshot (with screenshotFile)
    std::filesystem::path recordFile;           // empty: no recording
    std::filesystem::path replayFile;           // empty: no replay
    bool replayAnyway = false;                  // play a replay of another version, content or cut short
    bool help = false;
    bool version = false;
    // ---- the front end's block: --stage NAME, for screenshots; not in --help (see StagePilot) ----
    std::string stage;  // empty: none
};

/// A command line that cannot be run: the one-line message for stderr and the exit status.
struct UsageError {
    std::string message;
    int exitStatus = ExitStatus::kUsage;
};

/// Reads argv[1..argc); "--name value" and "--name=value" both work, and a later option wins.
std::variant<Options, UsageError> ParseOptions(int argc, char** argv);

/// The --help text: every option and the exit statuses.
std::string UsageText();

}  // namespace plovane
