// A replay: one run of the game as JSON Lines, enough to play it again exactly.
//   line 1     the header: {"replay": format version, "program": version, "seed", "content": the play
//              digest of the content, "settings": the settings file's values, "ad_auto_close",
//              "screen": [w, h] pixels, "frame_seconds", "store": {key: value} at the start}
//   then       one line per input change, in frame order: {"f": frame, one of
//              "down" / "up" / "move": [x, y] (the game's screen, pixels, origin bottom left),
//              "ad_close": true (the ad's close button), "screen": [w, h], "dt": seconds}
//   last line  {"end": frames played, "exit": the exit reason, "digest": the event digest}
// Frames count from 0; a line applies before its frame runs, and "screen" and "dt" hold until changed.
// Numbers are written as the exact values the game used, so they read back bit for bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace plovane {

struct ReplayHeader {
    static constexpr int kFormat = 1;  // the format this program writes and reads

    int format = kFormat;
    std::string program;  // the version of the program that recorded it
    uint32_t seed = 0;
    std::string content;  // ContentLibrary::playDigest()
    nlohmann::json settings = nlohmann::json::object();
    bool adAutoClose = false;  // ads closed by themselves (headless), else by a recorded press
    Vec2 screen{};             // pixels at the first frame
    float frameSeconds = 0;    // of the first frame
    std::map<std::string, nlohmann::json> store;  // the save store's records at the start
};

struct ReplayInput {
    enum class Kind { Down, Up, Move, AdClose, Screen, FrameSeconds };
    int64_t frame = 0;
    Kind kind = Kind::Down;
    Vec2 value{};       // Down, Up, Move: the position; Screen: the size
    float seconds = 0;  // FrameSeconds
};

struct ReplayEnd {
    int64_t frames = 0;  // frames played, the last one ending the program
    std::string exitReason;
    std::string digest;  // EventDigest of the run's event log
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayInput> inputs;  // in frame order
    std::optional<ReplayEnd> end;     // none: the recording was cut short
    int lines = 0;                    // complete lines read
};

/// Reads the replay at `path`. Null, with `error` naming the file and line ("run.jsonl:7: ..."), when
/// it cannot be read, a line is no JSON or not a replay line, frames go backwards, or anything follows
/// the last line. A file cut short (no last line, or a last line cut in the middle) is an error too,
/// unless `acceptCutShort`: then it gives the complete lines and no end.
std::optional<Replay> ReadReplay(const std::filesystem::path& path, std::string* error,
                                 bool acceptCutShort = false);

/// The lines as written, each without its newline.
std::string ReplayHeaderLine(const ReplayHeader& header);
std::string ReplayInputLine(const ReplayInput& input);
std::string ReplayEndLine(const ReplayEnd& end);

}  // namespace plovane
