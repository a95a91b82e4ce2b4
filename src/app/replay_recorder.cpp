/*
 * Writes a run to disk as it is played: Open puts down the header, BeforeFrame adds lines for what
 * changed before each frame, and Finish adds the end line. Screen size and seconds are compared
 * with the last recorded ones, and held_ follows the finger from frame to frame, so BeforeFrame
 * must see the frames in order and miss none. Every line goes through _write, whose first failure
 * turns later writes into no-ops.
 */
#include "app/replay_recorder.h"

#include <cerrno>
#include <cstring>

namespace plovane {

std::unique_ptr<ReplayRecorder> ReplayRecorder::Open(const std::filesystem::path& path,
                                                     const ReplayHeader& header, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write the replay " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<ReplayRecorder> recorder(new ReplayRecorder(file, header));
    // Set before the first write, since _write names the path when it fails.
    recorder->path_ = path;
    recorder->_write(ReplayHeaderLine(header));
    if (recorder->failed_) {
        *error = "cannot write the replay " + path.string();
        return nullptr;
    }
    return recorder;
}

// Starts from the header's size and seconds, so frame 0 gets a line only where it differs from
// them.
ReplayRecorder::ReplayRecorder(FILE* file, const ReplayHeader& header)
    : file_(file), screen_(header.screen), seconds_(header.frameSeconds) {}

ReplayRecorder::~ReplayRecorder() {
    std::fclose(file_);
}

void ReplayRecorder::_write(const std::string& line) {
    if (failed_) return;
    if (std::fputs((line + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0) {
        // The game goes on; the replay is incomplete and says so when read.
        std::fprintf(stderr, "plovane: cannot write the replay %s: %s; recording stops\n", path_.c_str(),
                     std::strerror(errno));
        failed_ = true;
    }
}

void ReplayRecorder::BeforeFrame(int64_t frame, const std::vector<Input::Event>& pending, Vec2 screen,
                                 float seconds, bool adClosed) {
    using Kind = ReplayInput::Kind;
    if (screen.x != screen_.x || screen.y != screen_.y) {
        _write(ReplayInputLine({frame, Kind::Screen, screen}));
        screen_ = screen;
    }
    if (seconds != seconds_) {
        _write(ReplayInputLine({frame, Kind::FrameSeconds, {}, seconds}));
        seconds_ = seconds;
    }
    if (adClosed) _write(ReplayInputLine({frame, Kind::AdClose}));
    // A frame keeps the last position it was given, and the game reads it only on a frame on which
    // the finger is down, goes down or comes up.
    bool touched = held_;
    for (const Input::Event& e : pending) touched = touched || e.kind != Input::Kind::Move;
    for (size_t i = 0; i < pending.size(); ++i) {
        const Input::Event& e = pending[i];
        // With the finger down, moves to A and then B leave only B; a press followed by a move
        // gives both lines. With the finger up, a lone move leaves none.
        if (e.kind == Input::Kind::Move && (!touched || i + 1 < pending.size())) continue;
        const Kind kind = e.kind == Input::Kind::Press     ? Kind::Down
                          : e.kind == Input::Kind::Release ? Kind::Up
                                                           : Kind::Move;
        _write(ReplayInputLine({frame, kind, e.position}));
        if (e.kind == Input::Kind::Press) held_ = true;
        if (e.kind == Input::Kind::Release) held_ = false;
    }
}

// Without this line ReadReplay takes the file only with acceptCutShort.
void ReplayRecorder::Finish(int64_t frames, const std::string& exitReason, const std::string& digest) {
    _write(ReplayEndLine({frames, exitReason, digest}));
}

}  // namespace plovane
