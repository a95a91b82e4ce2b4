// Frame cost of a running course against Bullet doing the same work on its own, side by side in one
// run. Each frame runs one engine frame, then the same 0.02 s steps in a bare Bullet world that holds
// the same simulated objects as the engine's world (the same shapes, the same rule of who meets whom)
// and moves them the same way: the runner placed forward every step, its upward speed set when the
// engine's was, pooled steps joining where they were laid, turning dynamic and leaving when theirs do.
// Frames are measured in rounds, engine and bare interleaved frame by frame; counters are the medians
// over the rounds: engine_us and bullet_us per frame and their ratio (the engine's own cost on top of
// the simulation shows as ratio - 1; budget: at most 1.10 on the 420-box course).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "support/runner_scene.h"

namespace plovane {
namespace {

constexpr int kLayerBits = 0x1f;
constexpr int kTriggerBit = 1 << 8;
constexpr int kBodyBit = 1 << 9;
constexpr int kDynamicBit = 1 << 10;

// The engine's meeting rule: never on one node, never across an ignored layer pair; a dynamic body
// meets everything, a trigger meets bodies; static colliders and kinematic solids never meet.
struct BareFilter : btOverlapFilterCallback {
    uint32_t ignored[PhysicsWorld::kLayerCount] = {};
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserPointer() == b->getUserPointer()) return false;
        int ka = a->getUserIndex(), kb = b->getUserIndex();
        if (ignored[ka & kLayerBits] & (1u << (kb & kLayerBits))) return false;
        int both = ka | kb;
        if (both & kDynamicBit) return true;
        return (both & kTriggerBit) && (both & kBodyBit);
    }
};

std::unique_ptr<btBoxShape> MakeBox(Vec3 size, Vec3 scale) {
    auto half = [](float s, float k) { return std::max(std::fabs(s * k) * 0.5f, 0.0005f); };
    btVector3 extents(half(size.x, scale.x), half(size.y, scale.y), half(size.z, scale.z));
    auto box = std::make_unique<btBoxShape>(extents);
    box->setMargin(std::min(btScalar(0.04), extents[extents.minAxis()] * btScalar(0.5)));
    return box;
}

btTransform PlacementOf(const Node& node, Vec3 centre = {}) {
    Quat q = node.rotation();
    Vec3 p = node.TransformPoint(centre);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

class BareBulletCourse {
  public:
    BareBulletCourse(const Scene& scene, const Node& player, const PhysicsWorld& physics) {
        for (int a = 0; a < PhysicsWorld::kLayerCount; ++a)
            for (int b = 0; b < PhysicsWorld::kLayerCount; ++b)
                if (physics.GetIgnoreLayerCollision(a, b)) filter_.ignored[a] |= 1u << b;
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        world_.setGravity({0, -30, 0});
        world_.setForceUpdateAllAabbs(false);
        world_.getSolverInfo().m_erp2 = 0.8f;
        world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        for (auto& root : scene.roots()) Copy(*root);
        runner_ = Find(player);
        if (runner_) runnerNode_ = Handle<Node>(const_cast<Node*>(&player));
    }
    ~BareBulletCourse() {
        for (auto& [key, e] : entries_) Leave(*e);
    }
    int objectCount() const { return world_.getNumCollisionObjects(); }

    /// Reads, outside the timing, what the engine's frame changed: steps laid, turned dynamic or gone,
    /// and the runner's speed. Frame() applies it before its first step, as the engine's next sync did.
    void Prepare() {
        pending_.clear();
        if (const auto* steps = ObjectPool::Instance().PoolOrNull("Stair"))
            for (const Handle<Node>& h : *steps)
                if (Node* n = h.Resolve()) {
                    Entry* e = Find(*n);
                    if (!e) e = Add(*n);
                    if (!e) continue;
                    const bool in = n->activeInHierarchy();
                    const RigidBody* rb = n->GetComponent<RigidBody>();
                    const bool dynamic = rb && !rb->isKinematic();
                    if (in != e->inWorld || (in && dynamic != e->dynamic))
                        pending_.push_back({e, in, dynamic, PlacementOf(*n)});
                }
        runnerVelocity_.reset();
        if (Node* n = runnerNode_.Resolve())
            if (const RigidBody* rb = n->GetComponent<RigidBody>()) {
                Vec3 v = rb->velocity();
                btVector3 bv(v.x, v.y, v.z);
                if (runner_->body && (bv - runner_->body->getLinearVelocity()).length2() > 1e-6f)
                    runnerVelocity_ = bv;
                const Vec3 f = n->forward() * (6.0f * 0.02f);
                runnerStep_ = btVector3(f.x, f.y, f.z);
            }
    }

    void Frame(float seconds) {
        accumulator_ += seconds;
        bool first = true;
        while (accumulator_ >= 0.02f - 1e-6f) {
            if (first) {
                for (const Change& c : pending_) Apply(c);
                if (runnerVelocity_ && runner_ && runner_->body)
                    runner_->body->setLinearVelocity(*runnerVelocity_);
                first = false;
            }
            if (runner_) MoveRunner();
            world_.stepSimulation(0.02f, 0, 0.02f);
            accumulator_ -= 0.02f;
        }
    }

  private:
    struct Entry {
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::unique_ptr<btRigidBody> body;
        std::vector<std::unique_ptr<btCollisionObject>> loose;
        std::vector<Vec3> looseCentres;
        int kind = 0;  // layer | body bits
        bool inWorld = false;
        bool dynamic = false;
        bool bodyInWorld = false;
    };
    struct Change {
        Entry* entry;
        bool in;
        bool dynamic;
        btTransform at;
    };

    Entry* Find(const Node& node) {
        auto it = entries_.find(node.key());
        return it == entries_.end() ? nullptr : it->second.get();
    }

    // The node's objects as the engine builds them: a body of its solid boxes, triggers (and every
    // collider of a node without a body) on their own.
    Entry* Add(const Node& node) {
        const RigidBody* rb = node.GetComponent<RigidBody>();
        std::vector<const BoxCollider*> colliders;
        for (auto& c : node.components())
            if (auto* box = dynamic_cast<const BoxCollider*>(c.get()); box && box->enabled())
                colliders.push_back(box);
        if (colliders.empty() && !rb) return nullptr;
        auto e = std::make_unique<Entry>();
        e->dynamic = rb && !rb->isKinematic();
        const int layer = std::clamp(node.layer(), 0, PhysicsWorld::kLayerCount - 1);
        e->kind = layer | (rb ? kBodyBit : 0);
        const Vec3 scale = node.lossyScale();
        if (rb) {
            e->compound = std::make_unique<btCompoundShape>(false);
            for (const BoxCollider* c : colliders) {
                if (c->isTrigger()) continue;
                auto box = MakeBox(c->size(), scale);
                Vec3 centre = Vec3::Scale(scale, c->centre());
                e->compound->addChildShape(
                    btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)),
                    box.get());
                e->shapes.push_back(std::move(box));
            }
            btRigidBody::btRigidBodyConstructionInfo info(e->dynamic ? std::max(rb->mass(), 0.0001f) : 0,
                                                          nullptr, e->compound.get());
            info.m_startWorldTransform = PlacementOf(node);
            e->body = std::make_unique<btRigidBody>(info);
            e->body->setUserPointer(e.get());
            if (!e->dynamic)
                e->body->setCollisionFlags(e->body->getCollisionFlags() |
                                           btCollisionObject::CF_KINEMATIC_OBJECT);
            e->body->setActivationState(DISABLE_DEACTIVATION);
            if (rb->freezeRotation()) e->body->setAngularFactor(0);
        }
        for (const BoxCollider* c : colliders) {
            if (rb && !c->isTrigger()) continue;
            auto box = MakeBox(c->size(), scale);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(box.get());
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            object->setCollisionFlags(flags);
            object->setWorldTransform(PlacementOf(node, c->centre()));
            object->setActivationState(rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            object->setUserPointer(e.get());
            object->setUserIndex(e->kind | (c->isTrigger() ? kTriggerBit : 0));
            e->loose.push_back(std::move(object));
            e->looseCentres.push_back(c->centre());
            e->shapes.push_back(std::move(box));
        }
        Entry* raw = e.get();
        entries_[node.key()] = std::move(e);
        return raw;
    }

    void Copy(const Node& node) {
        if (!node.activeInHierarchy()) return;
        if (Entry* e = Add(node)) Join(*e, PlacementOf(node), e->dynamic);
        for (auto& child : node.children()) Copy(*child);
    }

    void Join(Entry& e, const btTransform& at, bool dynamic) {
        e.inWorld = true;
        e.dynamic = dynamic;
        if (e.body) {
            btVector3 inertia(0, 0, 0);
            e.body->setMassProps(dynamic ? 1 : 0, inertia);
            int flags = e.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
            if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e.body->setCollisionFlags(flags);
            e.body->updateInertiaTensor();
            e.body->setWorldTransform(at);
            e.body->setInterpolationWorldTransform(at);
            e.body->setLinearVelocity({0, 0, 0});
            e.body->setAngularVelocity({0, 0, 0});
            e.body->setInterpolationLinearVelocity({0, 0, 0});
            e.body->setInterpolationAngularVelocity({0, 0, 0});
            e.body->setUserIndex((e.kind & ~kDynamicBit) | (dynamic ? kDynamicBit : 0));
            if (dynamic || e.compound->getNumChildShapes() > 0) {
                world_.addRigidBody(e.body.get());
                e.bodyInWorld = true;
            }
        }
        for (size_t i = 0; i < e.loose.size(); ++i) world_.addCollisionObject(e.loose[i].get());
    }

    void Leave(Entry& e) {
        if (e.bodyInWorld) world_.removeRigidBody(e.body.get());
        e.bodyInWorld = false;
        if (e.inWorld)
            for (auto& l : e.loose) world_.removeCollisionObject(l.get());
        e.inWorld = false;
    }

    void Apply(const Change& c) {
        Leave(*c.entry);
        if (c.in) Join(*c.entry, c.at, c.dynamic);
    }

    // The engine moves the runner's node by code every step: its objects are placed anew.
    void MoveRunner() {
        if (runner_->body) {
            btTransform& t = runner_->body->getWorldTransform();
            t.setOrigin(t.getOrigin() + runnerStep_);
            runner_->body->setInterpolationWorldTransform(t);
            if (runner_->bodyInWorld) world_.updateSingleAabb(runner_->body.get());
        }
        for (auto& l : runner_->loose) {
            btTransform& t = l->getWorldTransform();
            t.setOrigin(t.getOrigin() + runnerStep_);
            l->setInterpolationWorldTransform(t);
            world_.updateSingleAabb(l.get());
        }
    }

    BareFilter filter_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::unordered_map<uint64_t, std::unique_ptr<Entry>> entries_;  // by node key
    Entry* runner_ = nullptr;
    Handle<Node> runnerNode_;
    btVector3 runnerStep_{0, 0, 0.12f};
    std::optional<btVector3> runnerVelocity_;
    std::vector<Change> pending_;
    float accumulator_ = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 300 static boxes beside the path, 120 stair and coin pickups (triggers) on it, a 480-unit floor, and
// `tiles` one-unit floor tiles below it; the runner builds with the pointer held and a full backpack.
void RunCourse(benchmark::State& state, int tiles) {
    test::RunnerScene s;
    s.course = [tiles](Scene& scene) {
        Node* map = scene.FindOrNull("SceneMap");
        for (int i = 0; i < 300; ++i) {
            Node* wall = map->CreateChild("Wall");
            wall->SetLocalPosition({i % 2 ? 3.6f : -3.6f, 1, 2.0f + (i / 2) * 1.6f});
            wall->AddComponent<BoxCollider>(BoxColliderDef{{}, {1, 2, 1}, false});
        }
        for (int i = 0; i < 120; ++i) {
            Node* pickup = map->CreateChild("Pickup");
            pickup->SetTag(i % 3 == 0 ? "Coin" : "Stair");
            pickup->SetLocalPosition({0, 0.5f, 2.0f + i * 2.0f});
            pickup->AddComponent<BoxCollider>(BoxColliderDef{{}, {1, 3, 0.3f}, true});
        }
        for (int i = 0; i < tiles; ++i) {
            Node* tile = map->CreateChild("Tile");
            tile->SetLocalPosition({float(i % 20) - 9.5f, -2, 0.5f + float(i / 20)});
            tile->AddComponent<BoxCollider>(BoxColliderDef{{}, {1, 0.2f, 1}, false});
        }
        Node* floor = scene.FindOrNull("Floor");
        floor->SetLocalScale({1, 1, 4});
        floor->SetLocalPosition({0, -0.5f, 230});
    };
    s.Load();
    for (int i = 0; i < 60; ++i) s.player().AddToBackpack();
    s.PressStart();
    s.Hold();
    for (int i = 0; i < 240; ++i) s.engine.Frame(1.0f / 60.0f);  // warm the pools

    BareBulletCourse bare(s.scene(), s.playerNode(), s.physics);

    using Clock = std::chrono::steady_clock;
    constexpr int kFramesPerRound = 100;
    std::vector<double> engineRounds, bulletRounds, ratios;
    double engineSeconds = 0, bulletSeconds = 0;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.engine.Frame(1.0f / 60.0f);
        auto t1 = Clock::now();
        bare.Prepare();
        auto t2 = Clock::now();
        bare.Frame(1.0f / 60.0f);
        auto t3 = Clock::now();
        const double engine = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += engine;
        bulletSeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(engine);
        if (++frame % kFramesPerRound == 0) {
            engineRounds.push_back(engineSeconds / kFramesPerRound * 1e6);
            bulletRounds.push_back(bulletSeconds / kFramesPerRound * 1e6);
            ratios.push_back(engineSeconds / bulletSeconds);
            engineSeconds = bulletSeconds = 0;
        }
        if (s.player().curStairNum < 10)
            for (int i = 0; i < 30; ++i) s.player().AddToBackpack();
    }
    state.counters["engine_us"] = Median(engineRounds);
    state.counters["bullet_us"] = Median(bulletRounds);
    state.counters["ratio"] = Median(ratios);
    state.counters["rounds"] = double(ratios.size());
    state.counters["objects"] = s.physics.objectCount();
    state.counters["bare_objects"] = bare.objectCount();
    state.counters["budget"] = 1.10;
    state.counters["within"] = Median(ratios) <= 1.10;
}

void BM_Course420(benchmark::State& state) {
    RunCourse(state, 0);
}
void BM_Course420With4000Tiles(benchmark::State& state) {
    RunCourse(state, 4000);
}
BENCHMARK(BM_Course420)->Iterations(1100)->UseManualTime();
BENCHMARK(BM_Course420With4000Tiles)->Iterations(1100)->UseManualTime();

}  // namespace
}  // namespace plovane
