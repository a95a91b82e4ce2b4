// PointerTapper: taps on-screen buttons through the real input path for the built-in players
// (--autoplay, --stage): a press at the button's centre now, its release on the next frame.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/math.h"

namespace plovane {

class Engine;
class Node;

/// True when `node` exists and is active in the hierarchy.
bool IsActiveNode(Node* node);
/// The first node at or below `root` with a button that can be pressed now, or null.
Node* ActiveButtonIn(Node* root);

class PointerTapper {
  public:
    static constexpr int kFramesBetweenTaps = 6;

    explicit PointerTapper(Engine& engine) : engine_(engine) {}

    /// Injects the release of last frame's tap; true when there was one (the frame is spent on it).
    bool ReleasePending();
    /// Taps the centre of `button`; false when it has no rectangle. Within a few frames of the last
    /// tap it does nothing but still answers true, so a button is not pressed twice in a row.
    bool Tap(Node* button);

  private:
    Engine& engine_;
    std::optional<Vec2> releaseAt_;
    int64_t lastTapFrame_ = -100;
};

}  // namespace plovane
