// KnapsackStair: on every backpack piece. Sets the layer rules of pieces (10 ignores 10 and 11) and
// can take its piece out of the backpack.
#pragma once

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class BoxCollider;
class RigidBody;

class KnapsackStair : public Component {
  public:
    static constexpr int kPieceLayer = 10;
    static constexpr int kPlayerLayer = 11;

    void OnStart() override;
    /// Makes the piece a kinematic trigger, lowers the counter and parks the piece.
    void KillCurrent();

  private:
    Handle<Node> _knapsackSpawn;
    Handle<BoxCollider> _boxCollider;
    Handle<RigidBody> _rigid;
};

}  // namespace plovane
