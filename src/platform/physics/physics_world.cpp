#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/core/cast.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/node_watcher.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"

namespace plovane {

namespace {

// The first two user slots of every Bullet object hold its node's id; the third says what it is.
constexpr int kLayerBits = 0x1f;
constexpr int kTriggerBit = 1 << 8;
constexpr int kBodyBit = 1 << 9;      // on the node of a rigid body
constexpr int kDynamicBit = 1 << 10;  // ... and that body is dynamic

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
Quat FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

void Tag(btCollisionObject& object, ObjectId node, int kind) {
    object.setUserIndex(int(node.index));
    object.setUserIndex2(int(node.generation));
    object.setUserIndex3(kind);
}

ObjectId NodeIdOf(const btCollisionObject& object) {
    return {uint32_t(object.getUserIndex()), uint32_t(object.getUserIndex2())};
}

uint64_t KeyOf(ObjectId id) {
    return (uint64_t(id.generation) << 32) | id.index;
}

// In the world: enabled on an active node and not torn down (OnEnable ran, OnDisable has not).
bool IsJoined(const Component& c) {
    return c.isEnableDelivered() && !c.isDestroyed();
}

int ClampLayer(int layer) {
    return std::clamp(layer, 0, PhysicsWorld::kLayerCount - 1);
}

std::unique_ptr<btBoxShape> MakeBox(Vec3 size, Vec3 scale) {
    auto half = [](float s, float k) { return std::max(std::fabs(s * k) * 0.5f, 0.0005f); };
    btVector3 extents(half(size.x, scale.x), half(size.y, scale.y), half(size.z, scale.z));
    auto box = std::make_unique<btBoxShape>(extents);
    // Bullet keeps its margin inside the box; a thin box needs a thinner one.
    box->setMargin(std::min(btScalar(0.04), extents[extents.minAxis()] * btScalar(0.5)));
    return box;
}

btTransform PlacementOf(const Node& node) {
    return btTransform(ToBt(node.rotation()), ToBt(node.position()));
}

btTransform PlacementOf(const Node& node, Vec3 centre) {
    return btTransform(ToBt(node.rotation()), ToBt(node.TransformPoint(centre)));
}

void Place(btCollisionObject& object, const btTransform& placement) {
    object.setWorldTransform(placement);
    object.setInterpolationWorldTransform(placement);
}

// Decides which objects may meet at all, before Bullet looks at their shapes.
struct MeetingFilter : btOverlapFilterCallback {
    const uint32_t* ignored = nullptr;  // PhysicsWorld::kLayerCount masks

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (NodeIdOf(*a) == NodeIdOf(*b)) return false;
        int ka = a->getUserIndex3(), kb = b->getUserIndex3();
        if (ignored[ka & kLayerBits] & (1u << (kb & kLayerBits))) return false;
        int both = ka | kb;
        if (both & kDynamicBit) return true;
        return (both & kTriggerBit) && (both & kBodyBit);
    }
};

struct PairKey {
    uint64_t low, high;
    bool trigger;
    friend bool operator==(const PairKey&, const PairKey&) = default;
    friend bool operator<(const PairKey& a, const PairKey& b) {
        if (a.low != b.low) return a.low < b.low;
        if (a.high != b.high) return a.high < b.high;
        return a.trigger < b.trigger;
    }
};

struct BegunPair {
    ObjectId a, b;
    bool trigger;
};

// Calls the components of one side while that side is alive (not destroyed). The other side only has
// to exist still: destroy is deferred, so a node destroyed by an earlier reaction is still readable.
void Deliver(ObjectId selfId, ObjectId otherId, bool trigger) {
    auto alive = [](ObjectId id) {
        auto* node = static_cast<Node*>(ObjectRegistry::Resolve(id));
        return node && !node->isDestroyed() ? node : nullptr;
    };
    Node* self = alive(selfId);
    if (!self) return;
    std::vector<Handle<Component>> receivers;
    for (auto& c : self->components()) receivers.emplace_back(c.get());
    for (auto& h : receivers) {
        self = alive(selfId);
        auto* other = static_cast<Node*>(ObjectRegistry::Resolve(otherId));
        if (!self || !other) return;
        Component* c = h.Resolve();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (trigger)
            c->OnTriggerEnter(*other);
        else
            c->OnContactBegin(*other);
    }
}

}  // namespace

// The simulated objects of one node: a body (the node's solid colliders as one compound) and the
// colliders that stand on their own (every collider when there is no body; triggers always). While it
// has something in the world the entry watches its node itself, so a move reaches it with no lookup.
struct PhysicsEntry final : NodeWatcher {
    struct Loose {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        Vec3 centre;  // node-local
    };

    PhysicsWorld::Impl* world = nullptr;
    Handle<Node> node;
    uint64_t order = 0;    // when it joined: entries are synced and written back in this order
    bool dirty = true;     // rebuild before the next step
    bool removed = false;  // its node is gone; dropped at the next step
    bool queued = false;   // in the next sync's queue
    bool mover = false;    // in the write-back list (a dynamic body in the world)
    uint32_t syncedVersion = 0;
    int layer = 0;
    Vec3 scale{1, 1, 1};
    Handle<RigidBody> bodyComponent;
    bool dynamic = false;
    bool freezeRotation = true;
    std::vector<std::unique_ptr<btBoxShape>> bodyShapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Loose> loose;

    // What the objects were built from. While it still holds, a node that leaves the world and comes
    // back (a pooled step), or a body that turns kinematic or dynamic, reuses its objects: a warm
    // pool allocates nothing.
    struct ColliderSig {
        const BoxCollider* collider;
        Vec3 size, centre;
        bool trigger;
        friend bool operator==(const ColliderSig&, const ColliderSig&) = default;
    };
    std::vector<ColliderSig> signature;
    const RigidBody* signatureBody = nullptr;
    bool useGravity = true;
    float mass = 1;
    bool parked = false;  // objects kept, but out of the world
    // A kinematic body with no solid collider (its node has only triggers) touches nothing, so Bullet
    // never sees it: a carried piece costs one moved object per step, not two.
    bool bodyInWorld = false;

    /// Parked, or neither its body nor a loose object in the world.
    bool outOfWorld() const { return parked || (!bodyInWorld && loose.empty()); }
    void OnWatchedNodeChanged(const Node& node) override;
};

namespace {

// Bullet's default pools hold 4096 contact manifolds and collision algorithms, 4.4 MB written at start;
// a level keeps far fewer alive, and past a pool Bullet takes from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    MeetingFilter filter;
    uint32_t ignored[kLayerCount] = {};  // bit b of ignored[a]: layers a and b pass through each other
    Vec3 gravity{0, -9.81f, 0};
    std::vector<std::unique_ptr<PhysicsEntry>> entries;  // in order of first joining
    std::unordered_map<uint64_t, PhysicsEntry*> byNode;  // node key -> its entry
    uint64_t nextOrder = 0;
    bool anyRemoved = false;
    int64_t steps = 0;
    int64_t teleports = 0;
    // What the next sync looks at (entries whose node changed), and the dynamic bodies that write their
    // placement back after each step, both in joining order when used.
    std::vector<PhysicsEntry*> queue;
    std::vector<PhysicsEntry*> syncing;
    std::vector<PhysicsEntry*> movers;
    // Sorted vectors that keep their capacity, so a steady step allocates nothing.
    std::vector<PairKey> touching;     // after the last step, sorted
    std::vector<PairKey> touchingNow;  // being collected
    std::vector<BegunPair> begun;      // waiting for OnAfterPhysicsStep
    std::vector<BegunPair> delivering;
    std::vector<BoxCollider*> scratchColliders;
    std::vector<PhysicsEntry::ColliderSig> scratchSignature;

    Impl() {
        filter.ignored = ignored;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
        world.setForceUpdateAllAabbs(false);  // static colliders update their bounds when they are moved
        // Overlaps are undone by moving bodies apart, never by giving them speed, so a landing body
        // does not bounce off and begin its contact again. The runner is moved into walls by code
        // every step: undoing 0.8 of an overlap per step keeps it 0.03 deep at 6 units per second,
        // where Bullet's 0.2 lets it half a unit in.
        world.getSolverInfo().m_erp2 = 0.8f;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    }
    ~Impl() {
        for (auto& e : entries) Clear(*e);
    }

    PhysicsEntry* Find(const Node& node) const {
        auto it = byNode.find(node.key());
        return it == byNode.end() ? nullptr : it->second;
    }

    void Enqueue(PhysicsEntry& e) {
        if (e.queued || e.removed) return;
        e.queued = true;
        queue.push_back(&e);
    }

    // Keeps the write-back list to the dynamic bodies that are in the world, in joining order.
    void UpdateMover(PhysicsEntry& e) {
        const bool mover = e.body && e.dynamic && !e.parked && !e.removed;
        if (mover == e.mover) return;
        e.mover = mover;
        auto byOrder = [](const PhysicsEntry* a, const PhysicsEntry* b) { return a->order < b->order; };
        auto at = std::lower_bound(movers.begin(), movers.end(), &e, byOrder);
        if (mover)
            movers.insert(at, &e);
        else
            movers.erase(at);
    }

    // Only an entry with something in the world watches its node. One out of the world can join only
    // through a change of its node's physics components (enabled, disabled, edited: _nodeChanged), and
    // joining places its objects from the node as it is then, so a carried piece (a body that meets
    // nothing) costs its carrier's moves nothing.
    void UpdateWatch(PhysicsEntry& e, Node& node) {
        const bool watch = !e.outOfWorld() || e.dirty;
        if (watch && node._watcher() != &e)
            node._setWatcher(&e);
        else if (!watch && node._watcher() == &e)
            node._setWatcher(nullptr);
    }

    // The entry is dropped at the end of the next sync; its node (if still there) is watched no more.
    void Remove(PhysicsEntry& e) {
        Clear(e);
        byNode.erase(KeyOf(e.node.id()));
        if (Node* node = e.node.Resolve(); node && node->_watcher() == &e) node->_setWatcher(nullptr);
        e.removed = true;
        anyRemoved = true;
        UpdateMover(e);
    }

    void Clear(PhysicsEntry& e) {
        if (!e.parked) {
            RemoveBody(e);
            for (auto& l : e.loose) world.removeCollisionObject(l.object.get());
        }
        e.parked = false;
        e.signature.clear();
        e.signatureBody = nullptr;
        e.body.reset();
        e.compound.reset();
        e.bodyShapes.clear();
        e.loose.clear();
        e.bodyComponent.Reset();
    }

    bool HasObjects(const PhysicsEntry& e) const { return e.body || !e.loose.empty(); }

    void AddBody(PhysicsEntry& e) {
        if (!e.dynamic && e.compound->getNumChildShapes() == 0) return;
        world.addRigidBody(e.body.get());
        e.bodyInWorld = true;
    }
    void RemoveBody(PhysicsEntry& e) {
        if (e.body && e.bodyInWorld) world.removeRigidBody(e.body.get());
        e.bodyInWorld = false;
    }

    // Takes the objects out of the world but keeps them for the node's return.
    void Park(PhysicsEntry& e) {
        if (!e.parked) {
            RemoveBody(e);
            for (auto& l : e.loose) world.removeCollisionObject(l.object.get());
        }
        e.parked = true;
        e.dirty = false;
    }

    // Puts the kept objects back (or switches the body between kinematic and dynamic) at the node.
    void Reuse(PhysicsEntry& e, Node& node, RigidBody* rb) {
        const bool dynamic = rb && !rb->isKinematic();
        Vec3 startVelocity = rb ? rb->_restingVelocity() : Vec3{};
        if (e.body && !e.parked && e.dynamic == dynamic) startVelocity = FromBt(e.body->getLinearVelocity());
        if (!e.parked) {
            RemoveBody(e);
            for (auto& l : e.loose) world.removeCollisionObject(l.object.get());
        }
        e.parked = false;
        e.dirty = false;
        e.dynamic = dynamic;
        const int bodyBits = rb ? kBodyBit | (dynamic ? kDynamicBit : 0) : 0;
        if (e.body) {
            const btScalar mass = dynamic ? std::max(rb->mass(), 0.0001f) : 0;
            btVector3 inertia(0, 0, 0);
            if (dynamic && !e.freezeRotation && e.compound->getNumChildShapes() > 0)
                e.compound->calculateLocalInertia(mass, inertia);
            e.body->setMassProps(mass, inertia);
            int flags = e.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
            if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e.body->setCollisionFlags(flags);
            e.body->updateInertiaTensor();
            e.body->clearForces();
            Place(*e.body, PlacementOf(node));
            e.body->setLinearVelocity(ToBt(dynamic ? startVelocity : Vec3{}));
            e.body->setAngularVelocity(btVector3(0, 0, 0));
            e.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            e.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            rb->_setRestingVelocity(dynamic ? startVelocity : Vec3{});
            Tag(*e.body, node.id(), e.layer | bodyBits);
            AddBody(e);
        }
        for (auto& l : e.loose) {
            Place(*l.object, PlacementOf(node, l.centre));
            Tag(*l.object, node.id(),
                e.layer | bodyBits |
                    ((l.object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ? kTriggerBit
                                                                                                 : 0));
            world.addCollisionObject(l.object.get());
        }
        e.syncedVersion = node.transformVersion();
    }

    // Rebuilds the node's objects from its joined components; false when nothing is left to simulate.
    bool Build(PhysicsEntry& e, Node& node) {
        RigidBody* rb = nullptr;
        auto& colliders = scratchColliders;
        colliders.clear();
        for (auto& c : node.components()) {
            if (!IsJoined(*c)) continue;
            if (auto* r = ComponentCastOrNull<RigidBody>(c.get()); r && !rb) rb = r;
            if (auto* b = ComponentCastOrNull<BoxCollider>(c.get())) colliders.push_back(b);
        }
        if (!rb && colliders.empty() && HasObjects(e)) {
            Park(e);
            return true;
        }
        auto& signature = scratchSignature;
        signature.clear();
        for (BoxCollider* c : colliders) signature.push_back({c, c->size(), c->centre(), c->isTrigger()});
        if (HasObjects(e) && signature == e.signature && rb == e.signatureBody &&
            ClampLayer(node.layer()) == e.layer && node.lossyScale() == e.scale &&
            (!rb || (rb->freezeRotation() == e.freezeRotation && rb->useGravity() == e.useGravity &&
                     rb->mass() == e.mass))) {
            Reuse(e, node, rb);
            return true;
        }
        Vec3 startVelocity = rb ? rb->_restingVelocity() : Vec3{};
        if (e.body) {
            RigidBody* old = e.bodyComponent.Resolve();
            if (old && old == rb && e.dynamic == !rb->isKinematic())
                startVelocity = FromBt(e.body->getLinearVelocity());
            else if (old && old != rb)
                old->_setRestingVelocity({});  // it left the world: it starts from rest when it comes back
        }
        Clear(e);
        e.dirty = false;
        if (!rb && colliders.empty()) return false;
        e.signature = signature;
        e.signatureBody = rb;
        e.useGravity = rb ? rb->useGravity() : true;
        e.mass = rb ? rb->mass() : 1;

        e.layer = ClampLayer(node.layer());
        e.scale = node.lossyScale();
        e.syncedVersion = node.transformVersion();
        e.dynamic = rb && !rb->isKinematic();
        e.freezeRotation = rb && rb->freezeRotation();
        const int bodyBits = rb ? kBodyBit | (e.dynamic ? kDynamicBit : 0) : 0;
        if (rb) {
            e.bodyComponent = Handle<RigidBody>(rb);
            e.compound = std::make_unique<btCompoundShape>(false);
            for (BoxCollider* c : colliders) {
                if (c->isTrigger()) continue;
                auto box = MakeBox(c->size(), e.scale);
                btTransform local(btQuaternion::getIdentity(), ToBt(Vec3::Scale(e.scale, c->centre())));
                e.compound->addChildShape(local, box.get());
                e.bodyShapes.push_back(std::move(box));
            }
            const btScalar mass = e.dynamic ? std::max(rb->mass(), 0.0001f) : 0;
            btVector3 inertia(0, 0, 0);
            if (e.dynamic && !e.freezeRotation && e.compound->getNumChildShapes() > 0)
                e.compound->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.compound.get(), inertia);
            info.m_startWorldTransform = PlacementOf(node);
            e.body = std::make_unique<btRigidBody>(info);
            if (!e.dynamic)
                e.body->setCollisionFlags(e.body->getCollisionFlags() |
                                          btCollisionObject::CF_KINEMATIC_OBJECT);
            // Nothing sleeps: a floor moved away by code must not leave a sleeping body in the air.
            e.body->setActivationState(DISABLE_DEACTIVATION);
            if (e.freezeRotation) e.body->setAngularFactor(0);
            if (!rb->useGravity()) e.body->setFlags(e.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            if (e.dynamic) e.body->setLinearVelocity(ToBt(startVelocity));
            rb->_setRestingVelocity(e.dynamic ? startVelocity : Vec3{});
            Tag(*e.body, node.id(), e.layer | bodyBits);
            AddBody(e);
        }
        for (BoxCollider* c : colliders) {
            if (rb && !c->isTrigger()) continue;
            PhysicsEntry::Loose l{MakeBox(c->size(), e.scale), std::make_unique<btCollisionObject>(),
                                  c->centre()};
            l.object->setCollisionShape(l.shape.get());
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            l.object->setCollisionFlags(flags);
            Place(*l.object, PlacementOf(node, l.centre));
            // A static collider sleeps (Bullet skips it until something meets it); one on a body's node
            // stays awake, so that it still meets static colliders.
            l.object->setActivationState(rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            Tag(*l.object, node.id(), e.layer | bodyBits | (c->isTrigger() ? kTriggerBit : 0));
            world.addCollisionObject(l.object.get());
            e.loose.push_back(std::move(l));
        }
        return true;
    }

    // `rotation` is the node's world rotation, worked out once for all its objects.
    void PlaceLoose(PhysicsEntry& e, const Node& node, const btQuaternion& rotation) {
        for (auto& l : e.loose) {
            Place(*l.object, btTransform(rotation, ToBt(node.TransformPoint(l.centre))));
            world.updateSingleAabb(l.object.get());
        }
    }

    // The node was moved by code: its objects jump there. A body out of the world is placed when it
    // joins, so carrying one (a backpack piece) costs no placement.
    void Teleport(PhysicsEntry& e, const Node& node) {
        e.syncedVersion = node.transformVersion();
        if (!e.bodyInWorld && e.loose.empty()) return;
        const btQuaternion rotation = ToBt(node.rotation());
        if (e.body) {
            Place(*e.body, btTransform(rotation, ToBt(node.position())));
            if (!e.dynamic) {
                // Bullet would read the jump as a velocity and kick whatever the body now touches.
                e.body->setLinearVelocity(btVector3(0, 0, 0));
                e.body->setAngularVelocity(btVector3(0, 0, 0));
                e.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                e.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            }
            if (e.bodyInWorld) {
                world.updateSingleAabb(e.body.get());
                ++teleports;
            }
        }
        PlaceLoose(e, node, rotation);
        teleports += int64_t(e.loose.size());
    }
};

void PhysicsEntry::OnWatchedNodeChanged(const Node&) {
    // With nothing in the world (parked, or a body that meets nothing), a move or a new layer matters
    // only once it joins, and joining rebuilds or re-places it from the node.
    if (!outOfWorld() || dirty) world->Enqueue(*this);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    engine_.AddModule(this);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& e : impl_->entries)
        if (Node* node = e->node.Resolve(); node && node->_watcher() == e.get()) node->_setWatcher(nullptr);
    engine_.RemoveModule(this);
}

PhysicsWorld* PhysicsWorld::CurrentOrNull() {
    Engine* current = Engine::CurrentOrNull();
    return current ? current->ModuleOrNull<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    impl_->ignored[a] ^= 1u << b;
    if (a != b) impl_->ignored[b] ^= 1u << a;
    // Pairs already found were judged by the old table: let the broadphase find them all again.
    auto& objects = impl_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) impl_->world.refreshBroadphaseProxy(objects[i]);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (impl_->ignored[a] >> b) & 1u;
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

int PhysicsWorld::objectCount() const {
    return impl_->world.getNumCollisionObjects();
}

int64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

int64_t PhysicsWorld::teleportCount() const {
    return impl_->teleports;
}

void PhysicsWorld::_nodeChanged(const Node& node) {
    if (PhysicsEntry* e = impl_->Find(node)) {
        e->dirty = true;
        impl_->Enqueue(*e);
        return;
    }
    auto entry = std::make_unique<PhysicsEntry>();
    Node& watched = const_cast<Node&>(node);
    entry->world = impl_.get();
    entry->node = Handle<Node>(&watched);
    entry->order = impl_->nextOrder++;
    watched._setWatcher(entry.get());
    impl_->byNode[node.key()] = entry.get();
    impl_->Enqueue(*entry);
    impl_->entries.push_back(std::move(entry));
}

bool PhysicsWorld::_tryGetVelocity(const RigidBody& body, Vec3* velocity) const {
    PhysicsEntry* e = impl_->Find(body.node());
    if (!e || !e->body || !(e->bodyComponent == &body) || e->dynamic == body.isKinematic()) return false;
    *velocity = FromBt(e->body->getLinearVelocity());
    return true;
}

void PhysicsWorld::_setVelocity(const RigidBody& body, Vec3 velocity) {
    PhysicsEntry* e = impl_->Find(body.node());
    if (!e || !e->body || !(e->bodyComponent == &body) || !e->dynamic) return;
    e->body->setLinearVelocity(ToBt(velocity));
}

void PhysicsWorld::OnPhysicsStep(float seconds) {
    if (Scene* scene = engine_.scenes().activeScene(); scene && !(scene->gravity() == impl_->gravity)) {
        impl_->gravity = scene->gravity();
        impl_->world.setGravity(ToBt(impl_->gravity));
    }
    _sync();
    ++impl_->steps;
    // Exactly one step of `seconds`: the engine already runs physics on a fixed clock.
    impl_->world.stepSimulation(seconds, 0, seconds);
    _writeBack();
    _collectPairs();
}

void PhysicsWorld::_sync() {
    // Only entries whose node changed since the last step can have anything to do; in joining order,
    // so that Bullet sees objects added and moved in the same order every run.
    auto& syncing = impl_->syncing;
    syncing.clear();
    syncing.swap(impl_->queue);
    std::sort(syncing.begin(), syncing.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (PhysicsEntry* entry : syncing) {
        PhysicsEntry& e = *entry;
        e.queued = false;
        if (e.removed) continue;
        Node* node = e.node.Resolve();
        bool keep = node != nullptr;
        if (keep && (e.dirty || ClampLayer(node->layer()) != e.layer || !(node->lossyScale() == e.scale)))
            keep = impl_->Build(e, *node);
        else if (keep && !e.parked && node->transformVersion() != e.syncedVersion)
            impl_->Teleport(e, *node);
        if (!keep) {
            impl_->Remove(e);
        } else {
            impl_->UpdateMover(e);
            impl_->UpdateWatch(e, *node);
        }
    }
    syncing.clear();
    if (!impl_->anyRemoved) return;
    impl_->anyRemoved = false;
    auto removed = [](const PhysicsEntry* e) { return e->removed; };
    auto& queue = impl_->queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(), removed), queue.end());
    auto& entries = impl_->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](auto& e) { return e->removed; }),
                  entries.end());
}

void PhysicsWorld::_writeBack() {
    for (PhysicsEntry* entry : impl_->movers) {
        PhysicsEntry& e = *entry;
        Node* node = e.node.Resolve();
        if (!node) continue;
        const btTransform& t = e.body->getWorldTransform();
        node->SetPosition(FromBt(t.getOrigin()));
        if (!e.freezeRotation) node->SetRotation(FromBt(t.getRotation()));
        if (!e.loose.empty()) impl_->PlaceLoose(e, *node, ToBt(node->rotation()));
        e.syncedVersion = node->transformVersion();
    }
}

void PhysicsWorld::_collectPairs() {
    auto& now = impl_->touchingNow;
    now.clear();
    btDispatcher& dispatcher = impl_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() < kTouchDistance;
        if (!touching) continue;
        const btCollisionObject& a = *m->getBody0();
        const btCollisionObject& b = *m->getBody1();
        ObjectId ia = NodeIdOf(a), ib = NodeIdOf(b);
        bool trigger = ((a.getUserIndex3() | b.getUserIndex3()) & kTriggerBit) != 0;
        PairKey key{std::min(KeyOf(ia), KeyOf(ib)), std::max(KeyOf(ia), KeyOf(ib)), trigger};
        // Several manifolds can join one node pair; only the first one met counts.
        if (std::find(now.begin(), now.end(), key) != now.end()) continue;
        now.push_back(key);
        if (!std::binary_search(impl_->touching.begin(), impl_->touching.end(), key))
            impl_->begun.push_back({ia, ib, trigger});
    }
    std::sort(now.begin(), now.end());
    impl_->touching.swap(now);
}

void PhysicsWorld::OnAfterPhysicsStep() {
    auto& pairs = impl_->delivering;
    pairs.clear();
    pairs.swap(impl_->begun);
    for (const BegunPair& p : pairs) {
        Deliver(p.a, p.b, p.trigger);
        Deliver(p.b, p.a, p.trigger);
    }
    pairs.clear();
}

void PhysicsWorld::OnNodeDestroyed(Node& node) {
    if (PhysicsEntry* e = impl_->Find(node)) impl_->Remove(*e);
}

}  // namespace plovane
