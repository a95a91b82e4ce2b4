// Screen: the size in pixels of what the game is drawn on; the driver sets it (default 1080 × 1920).
// Cameras take their aspect from it, screen canvases their size.
#pragma once

#include "platform/core/math.h"

namespace plovane {

class Screen {
  public:
    static void SetSize(Vec2 pixels) { size_ = pixels; }
    static Vec2 size() { return size_; }

  private:
    static inline Vec2 size_{1080, 1920};
};

}  // namespace plovane
