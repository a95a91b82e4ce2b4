/*
 * Stores a box definition and, when it is edited while enabled or is itself enabled or disabled,
 * reports its node to the current physics world.
 */
#include "platform/box_collider.h"

#include "platform/node.h"
#include "platform/physics_world.h"

namespace plovane {

BoxCollider::BoxCollider(BoxColliderDef def) : def_(def) {}

void BoxCollider::SetCentre(Vec3 centre) {
    def_.centre = centre;
    if (isEnableDelivered()) _Changed();  // not in the world yet otherwise
}

void BoxCollider::SetSize(Vec3 size) {
    def_.size = size;
    if (isEnableDelivered()) _Changed();
}

void BoxCollider::SetTrigger(bool trigger) {
    def_.isTrigger = trigger;
    if (isEnableDelivered()) _Changed();
}

void BoxCollider::OnEnable() {
    _Changed();
}

void BoxCollider::OnDisable() {
    _Changed();
}

void BoxCollider::_Changed() {
    // Without a current world the change is only stored in def_, and nothing is reported.
    if (auto* world = PhysicsWorld::CurrentOrNull()) world->_NodeChanged(node());
}

}  // namespace plovane
