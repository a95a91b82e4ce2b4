// ObjectRotate: spins its node by `speed` degrees every frame about `rotateAngle` in local space; the
// turn per frame is fixed, so it follows the frame rate and ignores the time scale.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace plovane {

class ObjectRotate final : public Component {
  public:
    Vec3 rotateAngle{0, 1, 0};  // axis, local space
    float speed = 2;            // degrees per frame

    void OnFrame() override {
        // The turn is worked out again only when the speed or the axis has changed.
        if (speed != turnSpeed_ || !(rotateAngle == turnAxis_)) {
            turnSpeed_ = speed;
            turnAxis_ = rotateAngle;
            turn_ = Quat::AngleAxis(speed, rotateAngle);
        }
        Node& n = node();
        n.SetLocalRotation(n.localRotation() * turn_);
    }

  private:
    float turnSpeed_ = 0;
    Vec3 turnAxis_{};
    Quat turn_ = Quat::AngleAxis(0, {0, 1, 0});
};

}  // namespace plovane
