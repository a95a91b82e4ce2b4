// ObjectSlide: moves its node to and fro along `axis` (in its parent's space), `speed` units every
// frame, turning back `distance` either side of where the node stood when it started. Like
// ObjectRotate, the move per frame is fixed: it follows the frame rate and ignores the time scale.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace plovane {

class ObjectSlide final : public Component {
  public:
    Vec3 axis{1, 0, 0};   // direction, parent's space; its length does not matter
    float distance = 1;   // units either side of the start
    float speed = 0.05f;  // units per frame

    /// How far along the axis the node stands from its start, −distance … distance.
    float offset() const { return offset_; }

    void OnStart() override { start_ = node().localPosition(); }

    void OnFrame() override {
        offset_ += direction_ * speed;
        // Bounce off either end, keeping the part of the step that went past it.
        if (offset_ > distance) {
            offset_ = 2 * distance - offset_;
            direction_ = -1;
        } else if (offset_ < -distance) {
            offset_ = -2 * distance - offset_;
            direction_ = 1;
        }
        node().SetLocalPosition(start_ + axis.Normalized() * offset_);
    }

  private:
    Vec3 start_{};
    float offset_ = 0;
    float direction_ = 1;
};

}  // namespace plovane
