/*
 * Keeps what the simulation needs to build a body, and answers velocity queries from the live
 * simulation when it can. Settings changed before OnEnable are only stored, since OnEnable reports
 * the node anyway. With no current world, every call still works on the stored values alone.
 */
#include "platform/rigid_body.h"

#include "platform/node.h"
#include "platform/physics_world.h"

namespace plovane {

RigidBody::RigidBody(RigidBodyDef def) : def_(def) {}

Vec3 RigidBody::velocity() const {
    Vec3 v;
    if (isEnableDelivered())
        if (auto* world = PhysicsWorld::CurrentOrNull(); world && world->_TryGetVelocity(*this, &v)) return v;
    // Not simulated yet: a dynamic body reports its stored velocity.
    return def_.isKinematic ? Vec3{} : velocity_;
}

void RigidBody::SetVelocity(Vec3 unitsPerSecond) {
    // Stored even when the world takes it too, so the value is there before the body is simulated.
    velocity_ = unitsPerSecond;
    if (isEnableDelivered())
        if (auto* world = PhysicsWorld::CurrentOrNull()) world->_SetVelocity(*this, unitsPerSecond);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (def_.isKinematic == kinematic) return;
    def_.isKinematic = kinematic;
    velocity_ = {};                  // either way it starts from rest
    if (isEnableDelivered()) _Changed();  // not in the world yet otherwise
}

void RigidBody::SetMass(float kg) {
    def_.mass = kg;
    if (isEnableDelivered()) _Changed();
}

void RigidBody::SetFreezeRotation(bool freeze) {
    def_.freezeRotation = freeze;
    if (isEnableDelivered()) _Changed();
}

void RigidBody::SetUseGravity(bool use) {
    def_.useGravity = use;
    if (isEnableDelivered()) _Changed();
}

void RigidBody::OnEnable() {
    _Changed();
}

void RigidBody::OnDisable() {
    _Changed();
}

void RigidBody::_Changed() {
    if (auto* world = PhysicsWorld::CurrentOrNull()) world->_NodeChanged(node());
}

}  // namespace plovane
