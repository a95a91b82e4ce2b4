// RigidBody: makes its node a body of the physics world. A dynamic body falls under gravity and is
// pushed by what it touches; a kinematic one moves only when code moves its node, and pushes dynamic
// bodies without being pushed. Its shape is the set of solid box colliders on the same node (colliders
// on other nodes, children included, are not part of it). It joins the world when enabled and leaves
// when disabled; changes of kind, mass or gravity take effect at the next physics step.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct RigidBodyDef {
    float mass = 1;              // kg; a dynamic body weighs at least 0.0001
    bool isKinematic = false;    // moved only by code
    bool freezeRotation = true;  // physics never turns it (code still may)
    bool useGravity = true;
};

class RigidBody final : public Component {
  public:
    explicit RigidBody(RigidBodyDef def = {});

    /// Linear velocity, units per second (zero for a kinematic body, which only moves by code).
    Vec3 velocity() const;
    /// Replaces the whole linear velocity; a kinematic body ignores it.
    void SetVelocity(Vec3 unitsPerSecond);
    bool isKinematic() const { return def_.isKinematic; }
    /// Switching to dynamic lets the body fall from rest from the next physics step on.
    void SetKinematic(bool kinematic);
    float mass() const { return def_.mass; }
    void SetMass(float kg);
    bool freezeRotation() const { return def_.freezeRotation; }
    void SetFreezeRotation(bool freeze);
    bool useGravity() const { return def_.useGravity; }
    void SetUseGravity(bool use);

    void OnEnable() override;
    void OnDisable() override;

    // --- engine side ---
    /// The velocity the world starts the simulated body from when it (re)builds it, units per second.
    Vec3 _restingVelocity() const { return velocity_; }
    void _setRestingVelocity(Vec3 v) { velocity_ = v; }

  private:
    void _changed();

    RigidBodyDef def_;
    Vec3 velocity_{};  // units per second; what the simulated body starts from when it (re)joins
};

}  // namespace plovane
