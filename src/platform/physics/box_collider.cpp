/*
 * Keeps the box's settings and tells the current physics world when they or the enabled state
 * change.
 */
#include "platform/physics/box_collider.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"

namespace plovane {

BoxCollider::BoxCollider(BoxColliderDef def) : def_(def) {}

void BoxCollider::SetCentre(Vec3 centre) {
    def_.centre = centre;
    if (isEnableDelivered()) _changed();  // not in the world yet otherwise
}

void BoxCollider::SetSize(Vec3 size) {
    def_.size = size;
    if (isEnableDelivered()) _changed();
}

void BoxCollider::SetTrigger(bool trigger) {
    def_.isTrigger = trigger;
    if (isEnableDelivered()) _changed();
}

void BoxCollider::OnEnable() {
    _changed();
}

void BoxCollider::OnDisable() {
    _changed();
}

// This only marks the node for the next step, so several edits before it cost one rebuild; without
// a current world nothing happens.
void BoxCollider::_changed() {
    if (auto* world = PhysicsWorld::CurrentOrNull()) world->_nodeChanged(node());
}

}  // namespace plovane
