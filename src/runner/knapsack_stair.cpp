/*
 * Keeps backpack pieces from colliding and can give one back to the pool; KillCurrent needs
 * OnStart to have run, because the collider, the body and the parking node are looked up there.
 */
#include "runner/knapsack_stair.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "runner/object_pool.h"
#include "runner/player_manager.h"

namespace plovane {

void KnapsackStair::OnCreate() {
    if (BoxCollider* collider = node().GetComponent<BoxCollider>()) collider->SetEnabled(false);
}

void KnapsackStair::OnStart() {
    if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) {
        world->IgnoreLayerCollision(kPieceLayer, kPieceLayer);
        world->IgnoreLayerCollision(kPieceLayer, kPlayerLayer);
    }
    _boxCollider = node().GetComponent<BoxCollider>();
    _rigid = node().GetComponent<RigidBody>();
    Scene* scene = node().scene();
    _knapsackSpawn = scene ? scene->FindOrNull("KnapsackSpawn") : nullptr;
}

void KnapsackStair::KillCurrent() {
    if (BoxCollider* collider = _boxCollider.Resolve()) collider->SetTrigger(true);
    if (RigidBody* body = _rigid.Resolve()) body->SetKinematic(true);
    // Call this once per active piece: the counter drops here whether or not UnSpawn then finds
    // the node active and pooled.
    if (PlayerManager* player = PlayerManager::instance.Resolve()) player->curStairNum -= 1;
    ObjectPool::Instance().UnSpawn(&node(), _knapsackSpawn.Resolve());
}

}  // namespace plovane
