// PhysicsWorld: the rigid-body simulation of the current engine (Bullet inside; no Bullet type shows
// here). Each physics step, in order:
//   1 gravity is re-read from the active scene; nodes whose physics components joined, left or changed
//     get their simulated objects rebuilt; a node moved by code since the last step teleports its
//     objects there (a kinematic body also loses its velocity, so a step taken out of the pool kicks
//     nothing it lands next to);
//   2 one fixed step of the simulation (single-threaded, deterministic: same inputs, same bits);
//   3 dynamic bodies write their placement back to their nodes (that does not count as a move by code);
//   4 node pairs that are touching now but were not after the previous step are noted: contacts, or
//     trigger entries when either collider is a trigger. "Touching" allows a gap of kTouchDistance, so
//     a resting body does not chatter.
// OnAfterPhysicsStep then calls OnContactBegin / OnTriggerEnter on the components of both nodes.
// Colliders meet unless their layers are an ignored pair or they sit on one node, and then only when
// one of them is on a dynamic body, or when one is a trigger and either is on a body: a kinematic body's
// trigger meets static colliders as a static trigger meets a kinematic body (a moving sensor sees the
// course); two static colliders, or a static and a kinematic solid, never meet.
// The constructor adds it to its engine and the destructor takes it out; it must not outlive the engine,
// and it must exist before the physics components of a scene are enabled.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/math.h"
#include "platform/scene/engine_module.h"

namespace plovane {

class Engine;
class Node;
class RigidBody;

class PhysicsWorld final : public EngineModule {
  public:
    static constexpr int kLayerCount = 32;
    static constexpr float kTouchDistance = 0.01f;  // units: a gap up to this still counts as touching

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world added to the current engine (the last made, if several), or null.
    static PhysicsWorld* CurrentOrNull();

    /// Lets colliders on layers a and b (0 … 31, in either order) pass through each other, or meet again.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// True when layers a and b pass through each other; false for layers out of range.
    bool GetIgnoreLayerCollision(int a, int b) const;

    /// The gravity of the last step, units per second squared.
    Vec3 gravity() const;
    /// Simulated objects (bodies and colliders on their own) as of the last step. A kinematic body with
    /// no solid collider meets nothing and is not one.
    int objectCount() const;
    /// Steps taken, and simulated objects placed by code (teleported: a moved node's body and each of its
    /// colliders on their own count one each), since the world was made. Their ratio is what moving
    /// things by code costs a step.
    int64_t stepCount() const;
    int64_t teleportCount() const;

    void OnPhysicsStep(float seconds) override;
    void OnAfterPhysicsStep() override;
    void OnNodeDestroyed(Node& node) override;

    // --- used by RigidBody and BoxCollider ---
    /// The physics components of `node` joined, left or changed: its objects are rebuilt before the next
    /// step.
    void _nodeChanged(const Node& node);
    /// The simulated velocity of `body`, units per second; false while it is not simulated yet.
    bool _tryGetVelocity(const RigidBody& body, Vec3* velocity) const;
    /// Sets the simulated velocity of `body` if it is simulated.
    void _setVelocity(const RigidBody& body, Vec3 velocity);

  private:
    // A node with simulated objects that moved, changed layer or went is looked at in the next step's
    // sync (its entry watches it). Nothing else is: a collider that stays put costs no step anything.
    struct Impl;
    friend struct PhysicsEntry;
    void _sync();
    void _writeBack();
    void _collectPairs();

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plovane
