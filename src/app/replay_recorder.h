// ReplayRecorder: writes the replay of the run as it is played (see replay_file.h), one line per input
// change, each line flushed as written: a run that is killed leaves every frame before it on disk.
// What the front end injected before a frame is what the game heard: moves the game cannot notice (on a
// frame on which the finger stays up, or followed by another input in the same frame) are left out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/replay_file.h"
#include "platform/scene/input.h"

namespace plovane {

class ReplayRecorder {
  public:
    /// Creates (or replaces) the file at `path` and writes the header; null, with the reason in
    /// `error`, when it cannot.
    static std::unique_ptr<ReplayRecorder> Open(const std::filesystem::path& path, const ReplayHeader& header,
                                                std::string* error);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// Records what frame `frame` is about to get: the pointer events `pending`, the screen size, the
    /// frame's seconds and whether the full-screen ad was closed by hand since the last frame.
    void BeforeFrame(int64_t frame, const std::vector<Input::Event>& pending, Vec2 screen, float seconds,
                     bool adClosed);
    /// Writes the last line: `frames` played, the exit reason, the event digest.
    void Finish(int64_t frames, const std::string& exitReason, const std::string& digest);

  private:
    ReplayRecorder(FILE* file, const ReplayHeader& header);
    void _write(const std::string& line);

    FILE* file_;
    std::filesystem::path path_;
    Vec2 screen_;
    float seconds_;
    bool held_ = false;  // as the game's input latches it
    bool failed_ = false;
};

}  // namespace plovane
