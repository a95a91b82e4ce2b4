// Pointer input of the primary finger (mouse button, touch or space bar on the desktop). The driver
// injects press / release / move events between frames; each frame latches them into held,
// pressed-this-frame and released-this-frame.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace plovane {

class Input {
  public:
    /// The input of the current engine.
    static Input& Get();

    bool held() const { return held_; }
    bool pressedThisFrame() const { return pressed_; }
    bool releasedThisFrame() const { return released_; }
    /// Screen pixels, origin at the bottom left (as UI and camera screen points).
    Vec2 position() const { return position_; }

    enum class Kind { Press, Release, Move };
    struct Event {
        Kind kind;
        Vec2 position;
    };

    void InjectPress(Vec2 screen) { events_.push_back({Kind::Press, screen}); }
    void InjectRelease(Vec2 screen) { events_.push_back({Kind::Release, screen}); }
    void InjectMove(Vec2 screen) { events_.push_back({Kind::Move, screen}); }

    /// The events injected since the last frame, oldest first (a recording reads them).
    const std::vector<Event>& pending() const { return events_; }
    /// Forgets them (a replay plays its own).
    void ClearPending() { events_.clear(); }

    /// Frame step 1: latches the events injected since the last frame.
    void _beginFrame();

  private:
    std::vector<Event> events_;
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
    Vec2 position_{};
};

}  // namespace plovane
