// KnapsackStair: on every backpack piece. Sets the layer rules of pieces (10 ignores 10 and 11) and
// can take its piece out of the backpack. A piece's collider is off from its creation on: on layer 10 it
// could only meet the course, where nothing listens (the player, the only listener, is on layer 11), and
// a live collider would be re-placed in the physics world every step the runner carries it.
#pragma once

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class BoxCollider;
class RigidBody;

class KnapsackStair final : public Component {
  public:
    static constexpr int kPieceLayer = 10;
    static constexpr int kPlayerLayer = 11;

    /// Turns the piece's collider off before it joins the physics world.
    void OnCreate() override;
    void OnStart() override;
    /// Makes the piece a kinematic trigger, lowers the counter and parks the piece.
    void KillCurrent();

  private:
    Handle<Node> _knapsackSpawn;
    Handle<BoxCollider> _boxCollider;
    Handle<RigidBody> _rigid;
};

}  // namespace plovane
