// ReplayPlayer: plays a replay's inputs back into the game, frame by frame: before each frame the
// front end's own pointer events are dropped and the recorded ones injected, the screen takes the
// recorded size, a recorded close of the ad closes it, and the frame gets the recorded seconds.
#pragma once

#include <cstdint>
#include <string>

#include "app/replay_file.h"

namespace plovane {

class Input;

class ReplayPlayer {
  public:
    explicit ReplayPlayer(Replay replay);

    /// Feeds frame `frame` (frames count from 0, one call each, in order); returns its seconds.
    float BeforeFrame(int64_t frame, Input& input);
    /// True once `frame` is the last one the recording played (a cut-short replay: its last input).
    bool EndsAfter(int64_t frame) const;
    /// The exit reason the recording ended with ("replay ended" for a cut-short one).
    std::string exitReason() const;
    const Replay& replay() const { return replay_; }

  private:
    Replay replay_;
    size_t next_ = 0;  // the first input not yet fed
    Vec2 screen_;
    float seconds_;
};

}  // namespace plovane
