// Frame cost of a running course against Bullet stepping the same bodies on its own, side by side in one
// run. Each iteration runs one engine frame, then the same number of 0.02 s steps in a bare Bullet world
// that holds a copy of every simulated object of the scene. Counters: engine_us and bullet_us per frame,
// and their ratio (the engine's own cost on top of the simulation shows as ratio - 1).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "support/runner_scene.h"

namespace plovane {
namespace {

// The bare world: the engine's Bullet set-up (no sleeping static colliders woken, bounds of static
// objects left alone) with every object copied from the scene, and the runner and its laid steps moved
// by a script that follows the same path: forward at the runner's speed, a step laid every 0.1 s, and
// what the runner carries (its backpack's pieces) moved with it every step.
class BareBulletCourse {
  public:
    BareBulletCourse(const Scene& scene, const Node& player) {
        world_.setGravity({0, -30, 0});
        world_.setForceUpdateAllAabbs(false);
        for (auto& root : scene.roots()) Copy(*root, player, false);
    }
    ~BareBulletCourse() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }
    int objectCount() const { return world_.getNumCollisionObjects(); }

    void Frame(float seconds) {
        accumulator_ += seconds;
        while (accumulator_ >= 0.02f - 1e-6f) {
            Step();
            accumulator_ -= 0.02f;
        }
    }

  private:
    void Copy(Node& node, const Node& player, bool carried) {
        if (!node.activeInHierarchy()) return;
        RigidBody* rb = node.GetComponent<RigidBody>();
        for (auto& c : node.components()) {
            auto* box = dynamic_cast<BoxCollider*>(c.get());
            if (!box || !box->enabled()) continue;
            Vec3 s = node.lossyScale(), size = box->size();
            auto shape =
                std::make_unique<btBoxShape>(btVector3(size.x * s.x, size.y * s.y, size.z * s.z) * 0.5f);
            Vec3 p = node.TransformPoint(box->centre());
            btTransform at(btQuaternion::getIdentity(), {p.x, p.y, p.z});
            if (rb && !box->isTrigger()) {
                const bool dynamic = !rb->isKinematic();
                btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1 : 0, nullptr, shape.get());
                info.m_startWorldTransform = at;
                auto body = std::make_unique<btRigidBody>(info);
                body->setActivationState(DISABLE_DEACTIVATION);
                body->setAngularFactor(0);
                if (!dynamic)
                    body->setCollisionFlags(body->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                world_.addRigidBody(body.get());
                if (&node == &player) {
                    runner_ = body.get();
                    runnerStart_ = at.getOrigin();
                } else if (!dynamic) {
                    steps_.push_back(body.get());
                }
                bodies_.push_back(std::move(body));
            } else {
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(shape.get());
                int flags = btCollisionObject::CF_STATIC_OBJECT;
                if (box->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                object->setCollisionFlags(flags);
                object->setWorldTransform(at);
                object->setActivationState(carried ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
                // Bullet's own filter groups: static objects (triggers too) never pair with each other.
                world_.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                if (carried) carried_.push_back({object.get(), at.getOrigin()});
                objects_.push_back(std::move(object));
            }
            shapes_.push_back(std::move(shape));
        }
        for (auto& child : node.children()) Copy(*child, player, carried || &node == &player);
    }

    void Step() {
        if (runner_) {
            btVector3 v = runner_->getLinearVelocity();
            runner_->setLinearVelocity({0, v.y(), 6});
            const btVector3 moved = runner_->getWorldTransform().getOrigin() - runnerStart_;
            for (auto& [object, start] : carried_) {
                object->getWorldTransform().setOrigin(start + moved);
                world_.updateSingleAabb(object);
            }
            if (!steps_.empty() && ++stepsSinceLaid_ == 5) {
                stepsSinceLaid_ = 0;
                btRigidBody* step = steps_[nextStep_++ % steps_.size()];
                btTransform at(btQuaternion::getIdentity(),
                               runner_->getWorldTransform().getOrigin() + btVector3(0, -0.05f, 0.3f));
                step->setWorldTransform(at);
                step->setInterpolationWorldTransform(at);
                step->setLinearVelocity({0, 0, 0});
                step->setInterpolationLinearVelocity({0, 0, 0});
                world_.updateSingleAabb(step);
            }
        }
        world_.stepSimulation(0.02f, 0, 0.02f);
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    btRigidBody* runner_ = nullptr;
    btVector3 runnerStart_{0, 0, 0};
    struct Carried {
        btCollisionObject* object;
        btVector3 start;
    };
    std::vector<Carried> carried_;
    std::vector<btRigidBody*> steps_;
    size_t nextStep_ = 0;
    int stepsSinceLaid_ = 0;
    float accumulator_ = 0;
};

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

    BareBulletCourse bare(s.scene(), s.playerNode());

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, bulletSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.engine.Frame(1.0f / 60.0f);
        auto t1 = Clock::now();
        bare.Frame(1.0f / 60.0f);
        auto t2 = Clock::now();
        const double engine = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += engine;
        bulletSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(engine);
        ++frames;
        if (s.player().curStairNum < 10)
            for (int i = 0; i < 30; ++i) s.player().AddToBackpack();
    }
    state.counters["engine_us"] = engineSeconds / double(frames) * 1e6;
    state.counters["bullet_us"] = bulletSeconds / double(frames) * 1e6;
    state.counters["ratio"] = engineSeconds / bulletSeconds;
    state.counters["objects"] = s.physics.objectCount();
    state.counters["bare_objects"] = bare.objectCount();
}

void BM_Course420(benchmark::State& state) {
    RunCourse(state, 0);
}
void BM_Course420With4000Tiles(benchmark::State& state) {
    RunCourse(state, 4000);
}
BENCHMARK(BM_Course420)->Iterations(1200)->UseManualTime();
BENCHMARK(BM_Course420With4000Tiles)->Iterations(1200)->UseManualTime();

}  // namespace
}  // namespace plovane
