// Screen: the size in pixels of what the game is drawn on; the driver sets it each frame. Cameras take
// their aspect from it, screen canvases their size. A facade over the current engine's screen state:
// a new engine starts at 1080 × 1920; with no engine, size() is 1080 × 1920 and SetSize does nothing.
#pragma once

#include "platform/core/math.h"

namespace plovane {

class Screen {
  public:
    static constexpr Vec2 kDefaultSize{1080, 1920};

    static void SetSize(Vec2 pixels);
    static Vec2 size();
};

}  // namespace plovane
