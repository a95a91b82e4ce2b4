/*
 * Holds a body's settings and velocity and passes changes on to the current physics world. Setters
 * store the value first and reach the world only while OnEnable counts as delivered. Most changes
 * go through _changed, which marks the node for a rebuild, while a new velocity is handed to the
 * simulated body directly.
 */
#include "platform/physics/rigid_body.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"

namespace plovane {

RigidBody::RigidBody(RigidBodyDef def) : def_(def) {}

Vec3 RigidBody::velocity() const {
    Vec3 v;
    if (isEnableDelivered())
        if (auto* world = PhysicsWorld::CurrentOrNull(); world && world->_tryGetVelocity(*this, &v)) return v;
    return def_.isKinematic ? Vec3{} : velocity_;
}

void RigidBody::SetVelocity(Vec3 unitsPerSecond) {
    velocity_ = unitsPerSecond;
    if (isEnableDelivered())
        if (auto* world = PhysicsWorld::CurrentOrNull()) world->_setVelocity(*this, unitsPerSecond);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (def_.isKinematic == kinematic) return;
    def_.isKinematic = kinematic;
    velocity_ = {};                       // either way it starts from rest
    if (isEnableDelivered()) _changed();  // not in the world yet otherwise
}

void RigidBody::SetMass(float kg) {
    def_.mass = kg;
    if (isEnableDelivered()) _changed();
}

void RigidBody::SetFreezeRotation(bool freeze) {
    def_.freezeRotation = freeze;
    if (isEnableDelivered()) _changed();
}

void RigidBody::SetUseGravity(bool use) {
    def_.useGravity = use;
    if (isEnableDelivered()) _changed();
}

void RigidBody::OnEnable() {
    _changed();
}

void RigidBody::OnDisable() {
    // No isEnableDelivered test here: the flag is already cleared when OnDisable runs, yet the
    // world must still hear of it.
    _changed();
}

void RigidBody::_changed() {
    if (auto* world = PhysicsWorld::CurrentOrNull()) world->_nodeChanged(node());
}

}  // namespace plovane
