/*
 * Runs the physics world through whole engine frames and checks what scene code can observe: node
 * positions, velocities, object and teleport counts, and a text log of contacts. The shared scene
 * fixture owns the world and the log, and its helpers build nodes whose logging component appends
 * a line for each contact or trigger entry it hears. A meeting of two logging nodes therefore
 * gives two lines, one from each side. A typical test builds nodes, runs some steps so they join
 * the world and settle, changes one thing through the node or component, then steps again and
 * compares. Parameterised suites repeat that pattern over layers, collider kinds, wall heights,
 * floor changes and ways of joining.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"
#include "platform/scene/time.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// Writes "Self touches Other" / "Self enters Other:Tag" lines; `reaction` runs after the line.
class ContactLog : public Component {
  public:
    // The log is borrowed, so it must outlive every step that can still report a contact to this
    // component.
    ContactLog(std::vector<std::string>* log, std::function<void(Component&, Node&)> reaction = {})
        : log_(log), reaction_(std::move(reaction)) {}
    void OnContactBegin(Node& other) override { _record(" touches ", other); }
    void OnTriggerEnter(Node& other) override { _record(" enters ", other); }

  private:
    void _record(const char* verb, Node& other) {
        // Only the other node's tag is written, and an untagged node adds nothing: a coin tagged
        // Coin gives "Body enters Coin:Coin", a plain floor gives "Body touches Floor".
        std::string tag = other.CompareTag("Untagged") ? "" : ":" + other.tag();
        // The line is written before the reaction runs, because a reaction may deactivate or
        // destroy the very nodes whose names it needs.
        log_->push_back(node().name() + verb + other.name() + tag);
        if (reaction_) reaction_(*this, other);
    }
    std::vector<std::string>* log_;
    std::function<void(Component&, Node&)> reaction_;
};

// Moves its node along its forward axis every physics step, as the runner does.
class Pusher : public Component {
  public:
    void OnPhysicsStep() override {
        // Goes through the node and not the body's velocity, so each step is a placement by code:
        // 6 units per second at 0.02 s is 0.12 units along z for an unturned node.
        node().SetPosition(node().position() + node().forward() * (speed * Time::kFixedDeltaTime));
    }
    float speed = 6;  // units per second
};

// An engine with an active scene, a physics world and a log of every contact and trigger entry.
struct PhysicsScene : test::EngineFixture {
    // Takes the engine from the base fixture, so it is built after the engine and destroyed before
    // it.
    PhysicsWorld physics{engine};
    std::vector<std::string> log;

    /// A static box of `size` centred on `position`, logging its contacts.
    Node* Box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        Node* n = root->CreateChild(name);
        n->SetPosition(position);
        // With no rigid body on the node the collider is static; the tests move such nodes only by
        // setting their placement.
        n->AddComponent<BoxCollider>(BoxColliderDef{.size = size, .isTrigger = trigger});
        n->AddComponent<ContactLog>(&log);
        return n;
    }
    /// A body whose node origin is at the bottom of its box (feet), as the player's is.
    Node* Body(const std::string& name, Vec3 feet, RigidBodyDef def = {}, Vec3 size = {1, 1, 1}) {
        Node* n = root->CreateChild(name);
        n->SetPosition(feet);
        n->AddComponent<RigidBody>(def);
        // Raising the collider by half its height puts its bottom at the node origin. With the
        // default size the centre is at y = 0.5, so a body resting on a floor whose top is y = 0
        // reads y = 0.
        n->AddComponent<BoxCollider>(BoxColliderDef{.centre = {0, size.y / 2, 0}, .size = size});
        n->AddComponent<ContactLog>(&log);
        return n;
    }
    // One unit thick and centred at y = -0.5, so its top is at y = 0, and it reaches 10 units each
    // way in x and z.
    Node* Floor() { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    /// Runs n frames of exactly one physics step each.
    void Steps(int n) {
        // Fifty steps make one second of simulated time, which is how the step counts in the tests
        // are chosen.
        for (int i = 0; i < n; ++i) engine.Frame(Time::kFixedDeltaTime);
    }
    // Which side of a pair hears first is not something the tests depend on, so they compare
    // sorted copies. Duplicates stay, so a contact reported twice still shows up.
    std::vector<std::string> SortedLog() const {
        auto sorted = log;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

// The scene is a separate base, not part of the gtest fixture, so that a plain function such as
// PileHash can build one for itself.
struct PhysicsWorldTest : ::testing::Test, PhysicsScene {};

using Lines = std::vector<std::string>;

TEST_F(PhysicsWorldTest, ABoxFallsOntoAScaledStaticFloorAndRestsOnItsTop) {
    ASSERT_EQ(PhysicsWorld::CurrentOrNull(), &physics);
    Node* floor = root->CreateChild("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->SetLocalScale({20, 1, 20});  // a unit box scaled to 20 × 1 × 20
    floor->AddComponent<BoxCollider>();
    // At x = 4 the body is far outside an unscaled unit box, which ends at 0.5, so it can land
    // only if the node's scale reaches the collider. The fall of 3 units takes about 40 of the 100
    // steps.
    Node* body = Body("Body", {4, 3, 0});
    Steps(100);
    EXPECT_NEAR(body->position().y, 0, 0.02);
    EXPECT_NEAR(body->position().x, 4, 1e-4);
    EXPECT_NEAR(body->GetComponent<RigidBody>()->velocity().y, 0, 0.05);
    EXPECT_EQ(physics.objectCount(), 2);
}

TEST_F(PhysicsWorldTest, ContactBeginFiresOncePerTouchingPairUntilTheyPartAndAgainWhenTheyMeetAgain) {
    Floor();
    Node* body = Body("Body", {0, 2, 0});
    Steps(250);  // lands, then rests for four seconds without a second begin
    EXPECT_EQ(SortedLog(), (Lines{"Body touches Floor", "Floor touches Body"}));
    body->SetPosition({0, 2, 0});
    // In 10 steps the body falls only about 0.2 units from y = 2, so it has parted from the floor
    // and cannot have met it again yet.
    Steps(10);
    EXPECT_EQ(log.size(), 2u) << "in the air";
    Steps(100);
    EXPECT_EQ(SortedLog(), (Lines{"Body touches Floor", "Body touches Floor", "Floor touches Body",
                                  "Floor touches Body"}));
}

TEST_F(PhysicsWorldTest, TriggerEnterReachesBothNodesWithTheOtherNodeAndItsTagAndStopsNothing) {
    Floor();
    // The coin fills y = 2 to 3 and the body starts with its feet at 4, so it has to pass right
    // through the coin to reach the floor.
    Node* coin = Box("Coin", {0, 2.5f, 0}, {1, 1, 1}, /*trigger=*/true);
    coin->SetTag("Coin");
    Node* body = Body("Body", {0, 4, 0});
    body->SetTag("Player");
    Steps(100);
    EXPECT_NEAR(body->position().y, 0, 0.02) << "fell through the trigger onto the floor";
    EXPECT_EQ(SortedLog(), (Lines{"Body enters Coin:Coin", "Body touches Floor", "Coin enters Body:Player",
                                  "Floor touches Body:Player"}));
}

struct LayerCase {
    int bodyLayer, floorLayer;
    bool fallsThrough;
};

class PhysicsLayerTest : public PhysicsWorldTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(PhysicsLayerTest, IgnoredLayerPairsPassThroughEachOther) {
    physics.IgnoreLayerCollision(10, 10);
    // Set in one order only; the cases with layers 10 and 11 swapped check that the pair is
    // unordered.
    physics.IgnoreLayerCollision(10, 11);
    Floor()->SetLayer(GetParam().floorLayer);
    Node* body = Body("Body", {0, 1, 0});
    body->SetLayer(GetParam().bodyLayer);
    // One second of free fall is about 4.9 units, so from y = 1 a body that passes through ends
    // near -3.9, well clear of the limit below.
    Steps(50);
    if (GetParam().fallsThrough) {
        EXPECT_LT(body->position().y, -1);
        EXPECT_TRUE(log.empty());
    } else {
        EXPECT_NEAR(body->position().y, 0, 0.02);
        EXPECT_EQ(log.size(), 2u);
    }
}

// Besides the ignored pairs, the cases show that ignoring 10 with 11 leaves 11 with 11 alone, and
// that layer 10 still collides with a layer that was not named.
INSTANTIATE_TEST_SUITE_P(Pairs, PhysicsLayerTest,
                         ::testing::Values(LayerCase{10, 10, true}, LayerCase{10, 11, true},
                                           LayerCase{11, 10, true}, LayerCase{11, 11, false},
                                           LayerCase{10, 12, false}, LayerCase{0, 0, false}));

// Who meets whom: the kinds of collider, each pair moved into half an overlap by code.
enum class Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic };

struct MeetingCase {
    Kind a, b;
    bool meet;
};

class PhysicsMeetingTest : public PhysicsWorldTest, public ::testing::WithParamInterface<MeetingCase> {
  protected:
    // The static kinds get no rigid body at all. The others get one without gravity, so nothing
    // but the test's own move or a collision response can shift a node.
    Node* Make(const std::string& name, Kind kind, Vec3 at) {
        Node* n = root->CreateChild(name);
        n->SetPosition(at);
        if (kind == Kind::Kinematic || kind == Kind::KinematicTrigger || kind == Kind::Dynamic)
            n->AddComponent<RigidBody>(
                RigidBodyDef{.isKinematic = kind != Kind::Dynamic, .useGravity = false});
        const bool trigger = kind == Kind::StaticTrigger || kind == Kind::KinematicTrigger;
        n->AddComponent<BoxCollider>(BoxColliderDef{.isTrigger = trigger});
        n->AddComponent<ContactLog>(&log);
        return n;
    }
};

// The rule under test has two ways to be true: one side is dynamic, or one side is a trigger and
// at least one side has a body. Two kinematic solids fail both, and so does a static trigger in a
// static box.
TEST_P(PhysicsMeetingTest, TwoCollidersMeetWhenOneIsDynamicOrOneIsATriggerAndEitherIsOnABody) {
    Make("A", GetParam().a, {0, 0, 0});
    Node* b = Make("B", GetParam().b, {0, 0, 5});
    // Lets both colliders join the world 5 units apart first, so that the meeting comes from the
    // later move and not from being created in overlap.
    Steps(2);
    // Unit boxes centred at z = 0 and z = 0.5 share half their depth.
    b->SetPosition({0, 0, 0.5f});
    Steps(3);
    // Either verb counts here; a meeting must give exactly one line for each side, even though the
    // overlap lasts several steps.
    EXPECT_EQ(log.size(), GetParam().meet ? 2u : 0u) << ::testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhysicsMeetingTest,
                         ::testing::Values(MeetingCase{Kind::Static, Kind::Static, false},
                                           MeetingCase{Kind::Static, Kind::StaticTrigger, false},
                                           MeetingCase{Kind::StaticTrigger, Kind::StaticTrigger, false},
                                           MeetingCase{Kind::Static, Kind::Kinematic, false},
                                           MeetingCase{Kind::Kinematic, Kind::Kinematic, false},
                                           // a carried sensor sees the course it passes through
                                           MeetingCase{Kind::Static, Kind::KinematicTrigger, true},
                                           MeetingCase{Kind::KinematicTrigger, Kind::Static, true},
                                           MeetingCase{Kind::StaticTrigger, Kind::Kinematic, true},
                                           MeetingCase{Kind::StaticTrigger, Kind::KinematicTrigger, true},
                                           MeetingCase{Kind::Kinematic, Kind::KinematicTrigger, true},
                                           MeetingCase{Kind::KinematicTrigger, Kind::KinematicTrigger, true},
                                           MeetingCase{Kind::Static, Kind::Dynamic, true},
                                           MeetingCase{Kind::KinematicTrigger, Kind::Dynamic, true}));

TEST_F(PhysicsWorldTest, IgnoringALayerPairLaterLetsARestingBodyThroughAndANewLayerCountsFromTheNextStep) {
    Floor()->SetLayer(11);
    Node* a = Body("A", {-3, 0, 0});
    a->SetLayer(10);
    Node* b = Body("B", {3, 0, 0});
    b->SetLayer(12);
    Steps(20);
    // Asked with the layers in the opposite order to the call that sets them, since a pair has no
    // direction.
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 10));
    physics.IgnoreLayerCollision(10, 11);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(11, 10));
    // Thirty steps are 0.6 s, a fall of about 1.8 units, enough to tell falling from resting. The
    // other tests that wait 30 steps for y below -1 rely on the same figure.
    Steps(30);
    EXPECT_LT(a->position().y, -1);
    EXPECT_NEAR(b->position().y, 0, 0.02);
    // The pair was ignored long before this body came to layer 10, so its new layer has to be
    // checked against the rules already in place while it rests on the floor.
    b->SetLayer(10);
    Steps(30);
    EXPECT_LT(b->position().y, -1);
}

TEST_F(PhysicsWorldTest, ANodeMovedByCodeTeleportsItsBodyAndKeepsItsVelocity) {
    Floor();
    Node* body = Body("Body", {0, 0, 0});
    Steps(10);
    body->GetComponent<RigidBody>()->SetVelocity({0, 5, 0});
    body->SetPosition({5, 2, 3});
    Steps(1);
    EXPECT_FLOAT_EQ(body->position().x, 5);
    EXPECT_FLOAT_EQ(body->position().z, 3);
    // One step of gravity takes the speed from 5 to about 4.8, which lifts the body by about 0.096
    // to y = 2.096. Had the teleport cleared the velocity, the body would be below 2.
    EXPECT_GT(body->position().y, 2.09) << "still going up at about 5 units per second";
    Steps(100);
    EXPECT_NEAR(body->position().y, 0, 0.02);
    EXPECT_FLOAT_EQ(body->position().x, 5);
}

TEST_F(PhysicsWorldTest, OnlyWhatCodeMovesIsPlacedAgainAStepAndATriggerThatStaysPutCostsNone) {
    Floor();
    Node* pickup = Box("Pickup", {0, 0.5f, 2}, {1, 1, 1}, true);
    Node* spin = pickup->CreateChild("Look");  // a picture turning below the trigger
    Node* runner = Body("Runner", {0, 0, 0});
    runner->AddComponent<Pusher>();
    Steps(5);  // joined, landed, pushed from the first step on
    // After five steps the runner's front is near z = 1.1 and the pickup begins at z = 1.5, so
    // this drops only the floor contact and the trigger entry is still to come.
    log.clear();
    // Counters are compared as differences, so whatever placing the nodes cost when they joined
    // does not count.
    const int64_t steps = physics.stepCount(), placed = physics.teleportCount();
    for (int i = 0; i < 20; ++i) {
        // Turning the child leaves the pickup's own placement as it was, so the trigger must not
        // be placed again for it.
        spin->SetLocalEulerAngles({0, float(i) * 10, 0});
        Steps(1);
    }
    EXPECT_EQ(physics.stepCount() - steps, 20);
    EXPECT_EQ(physics.teleportCount() - placed, 20) << "the runner's body once a step, nothing else";
    EXPECT_EQ(SortedLog(), (Lines{"Pickup enters Runner", "Runner enters Pickup"}));
}

TEST_F(PhysicsWorldTest, AStaticFloorMovedAwayByCodeLeavesItsBodyToFall) {
    Node* floor = Floor();
    Node* body = Body("Body", {0, 0, 0});
    Steps(100);  // long enough to fall asleep, if bodies slept
    floor->SetPosition({0, -0.5f, 50});
    // The body itself has not been touched, so it falls only if moving the static collider under
    // it also ends its support.
    Steps(30);
    EXPECT_LT(body->position().y, -1);
}

TEST_F(PhysicsWorldTest, AKinematicBodyTeleportedAgainstARestingBodyDoesNotKickIt) {
    Floor();
    Node* body = Body("Body", {0, 0, 0});
    Node* step = Body("Step", {100, 0, 0}, RigidBodyDef{.isKinematic = true});
    Steps(20);
    // The two boxes overlap by 0.01: one ends at x = 0.5, the other starts at 0.49. If the jump of
    // about 99 units were taken as motion within one step, it would count as nearly 5000 units per
    // second and throw the body away.
    step->SetPosition({0.99f, 0, 0});  // from a pool far away to just overlapping the body's side
    Steps(5);
    EXPECT_NEAR(body->position().x, 0, 0.1);
    EXPECT_NEAR(body->GetComponent<RigidBody>()->velocity().x, 0, 0.5);
    EXPECT_EQ(step->GetComponent<RigidBody>()->velocity(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(step->position().x, 0.99f) << "a kinematic body is not pushed";
}

TEST_F(PhysicsWorldTest, AKinematicBodyHangsUntilItTurnsDynamicThenFallsFromRestAndStopsWhenKinematicAgain) {
    Floor();
    Node* step = Body("Step", {0, 5, 0}, RigidBodyDef{.isKinematic = true});
    auto* rigid = step->GetComponent<RigidBody>();
    Steps(50);
    // Compared exactly, since a kinematic body must not drift at all.
    EXPECT_EQ(step->position().y, 5);
    rigid->SetKinematic(false);
    Steps(1);
    // One step of gravity from rest is about -0.196 units per second. A larger value would mean
    // that gravity had been adding up during the 50 steps the body hung there.
    EXPECT_NEAR(rigid->velocity().y, -9.81f * Time::kFixedDeltaTime, 1e-4);
    Steps(30);
    rigid->SetKinematic(true);
    Steps(1);
    const float y = step->position().y;
    // About 31 steps of falling take it from 5 to near 3.1, still above the floor, so it is the
    // switch to kinematic that stops it and not a landing.
    EXPECT_LT(y, 4);
    Steps(20);
    EXPECT_EQ(step->position().y, y);
    EXPECT_EQ(rigid->velocity(), (Vec3{0, 0, 0}));
}

TEST_F(PhysicsWorldTest, GravityComesFromTheActiveSceneAndAVelocitySetBeforeTheFirstStepCarriesTheBody) {
    // With no gravity, one unit per second for 50 steps of 0.02 s moves the body exactly one unit
    // in x and leaves y alone.
    scene().SetGravity({0, 0, 0});
    Node* body = Body("Body", {0, 3, 0});
    body->GetComponent<RigidBody>()->SetVelocity({1, 0, 0});
    Steps(50);
    EXPECT_EQ(physics.gravity(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(body->position().x, 1, 1e-4);
    EXPECT_FLOAT_EQ(body->position().y, 3);
    scene().SetGravity({0, -20, 0});
    Steps(10);
    // Gravity of 20 for 10 steps of 0.02 s gives a speed of 4, so the scene's new value has to be
    // in use from the very next step.
    EXPECT_NEAR(body->GetComponent<RigidBody>()->velocity().y, -4, 1e-3);
    Node* floating = Body("Floating", {5, 3, 0}, RigidBodyDef{.useGravity = false});
    Steps(10);
    EXPECT_FLOAT_EQ(floating->position().y, 3);
}

TEST_F(PhysicsWorldTest, ADeactivatedFloorTakesNoPartUntilItIsActiveAgain) {
    Node* floor = Floor();
    Node* body = Body("Body", {0, 0, 0});
    Steps(10);
    floor->SetActive(false);
    Steps(1);
    EXPECT_EQ(physics.objectCount(), 1);
    Steps(30);
    EXPECT_LT(body->position().y, -1);
    // Moved while it is out of the world, so the floor must come back at its new place: centre
    // -10, top -9.5, which is where the body has to land.
    floor->SetPosition({0, -10, 0});
    floor->SetActive(true);
    Steps(100);
    EXPECT_NEAR(body->position().y, -9.5f, 0.02);
    // Coming back counts as a new meeting, so the pair is reported a second time.
    EXPECT_EQ(SortedLog(), (Lines{"Body touches Floor", "Body touches Floor", "Floor touches Body",
                                  "Floor touches Body"}));
}

TEST_F(PhysicsWorldTest, ATriggerDeactivatedByItsReactionIsEnteredAgainOnlyAfterItIsActiveAgain) {
    Node* coin = Box("Coin", {0, 0.5f, 0}, {1, 1, 1}, /*trigger=*/true);
    // The coin now carries two logs, the one from Box and this one, so each entry gives three
    // lines: two from the coin and one from the body. Deactivating the coin in the middle of the
    // delivery must not lose any of them.
    coin->AddComponent<ContactLog>(&log, [](Component& self, Node&) { self.node().SetActive(false); });
    // Kinematic, because there is no floor here and the body must stay inside the coin for both
    // entries.
    Body("Body", {0, 0, 0}, RigidBodyDef{.isKinematic = true});
    Steps(10);
    EXPECT_EQ(SortedLog(), (Lines{"Body enters Coin", "Coin enters Body", "Coin enters Body"}));
    coin->SetActive(true);
    Steps(1);
    EXPECT_EQ(log.size(), 6u);
}

// The body lands on the floor; its first contact log reacts by destroying nodes, a second one
// should hear nothing once its node is destroyed.
struct PhysicsDestroyTest : PhysicsWorldTest {
    Node* floor = Floor();
    Node* body = root->CreateChild("Body");
    // Handles tell whether a node still exists; the raw pointers must not be followed once a
    // reaction has destroyed their nodes.
    Handle<Node> floorHandle{floor}, bodyHandle{body};

    void AddBody(std::function<void(Component&, Node&)> reaction) {
        // Starts just above the floor, so the contact comes after about 10 steps, when all
        // components have long been added.
        body->SetPosition({0, 0.2f, 0});
        body->AddComponent<RigidBody>();
        body->AddComponent<BoxCollider>(BoxColliderDef{.centre = {0, 0.5f, 0}});
        body->AddComponent<ContactLog>(&log, std::move(reaction));
        body->AddComponent<ContactLog>(&log);
    }
};

TEST_F(PhysicsDestroyTest, ANodeThatDestroysItselfInAReactionHearsNoMoreAndTheOtherSideStillHearsIt) {
    AddBody([](Component& self, Node&) { Engine::Current().Destroy(&self.node()); });
    Steps(30);
    // A single line from the body, although it carries two logs: the second one is on a node
    // already destroyed by the first one's reaction.
    EXPECT_EQ(SortedLog(), (Lines{"Body touches Floor", "Floor touches Body"}));
    EXPECT_FALSE(bodyHandle.IsValid());
    EXPECT_TRUE(floorHandle.IsValid());
    EXPECT_EQ(physics.objectCount(), 1);
}

TEST_F(PhysicsDestroyTest, WhenTheFirstReactionDestroysBothNodesNobodyElseHearsTheContact) {
    auto destroyBoth = [](Component& self, Node& other) {
        Engine::Current().Destroy(&self.node());
        Engine::Current().Destroy(&other);
    };
    AddBody(destroyBoth);
    // Silences the log that Box gave the floor, so that both sides react in the same way and the
    // result does not depend on which one hears first.
    floor->GetComponent<ContactLog>()->SetEnabled(false);
    floor->AddComponent<ContactLog>(&log, destroyBoth);
    Steps(30);
    EXPECT_EQ(log.size(), 1u);  // whichever side heard first
    EXPECT_FALSE(bodyHandle.IsValid());
    EXPECT_FALSE(floorHandle.IsValid());
    EXPECT_EQ(physics.objectCount(), 0);
}

// A pile of boxes, some tilted and free to turn, dropped onto a floor; returns a hash of every
// position and rotation bit after three seconds.
uint64_t PileHash(float tiltDegrees) {
    // Each call builds its own engine, world and nodes, so two runs share no simulation state.
    PhysicsScene run;
    run.Floor();
    std::vector<Node*> bodies;
    for (int i = 0; i < 20; ++i) {
        // The offsets repeat every three boxes in x and every two in z, so the boxes land partly
        // over each other's edges. Even ones keep their rotation; odd ones may tumble.
        Node* b = run.Body("Box" + std::to_string(i),
                           {float(i % 3) * 0.6f, 1.0f + 1.1f * float(i), float(i % 2) * 0.3f},
                           RigidBodyDef{.freezeRotation = i % 2 == 0});
        // With 10 degrees the tilts run 0, 10, 20, 30 and then repeat, so a change of one degree
        // in the argument reaches three boxes out of four.
        b->SetEulerAngles({0, 0, tiltDegrees * float(i % 4)});
        bodies.push_back(b);
    }
    run.Steps(150);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (Node* b : bodies) {
        Vec3 p = b->position();
        Quat q = b->rotation();
        float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        unsigned char bytes[sizeof values];
        // Hashing the raw bytes makes the check exact to the bit; comparing floats with a
        // tolerance would hide small differences between runs.
        std::memcpy(bytes, values, sizeof values);
        for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

TEST(PhysicsDeterminism, TheSameRunTwiceGivesBitIdenticalPlacements) {
    uint64_t first = PileHash(10);
    EXPECT_EQ(PileHash(10), first);
    // Without this, a hash that ignored the bodies would pass the check above.
    EXPECT_NE(PileHash(11), first) << "the hash sees the placements";
}

struct WallCase {
    float wallHeight;
};

class PhysicsWallTest : public PhysicsWorldTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(PhysicsWallTest, ABodyPushedForwardEveryStepIsStoppedByAWallTallerThanItAndCannotClimbIt) {
    Box("Floor", {0, -0.5f, 10}, {6, 1, 40});
    float h = GetParam().wallHeight;
    Box("Wall", {0, h / 2, 5}, {6, h, 1});  // its near side at z = 4.5
    Node* body = Body("Body", {0, 0, 0});
    body->AddComponent<Pusher>();
    float deepest = 0;
    // Unhindered, 150 steps of 0.12 would carry the body 18 units, far beyond the wall, which ends
    // at z = 5.5.
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        // How far the body's front, half a unit ahead of its origin, is past the wall's near side.
        // It is negative on the way there, so the maximum stays 0 until they touch.
        deepest = std::max(deepest, body->position().z + 0.5f - 4.5f);
        ASSERT_LT(body->position().y, 0.1f) << "climbing at step " << i;
    }
    // A body held exactly at the wall has its origin at z = 4; the margin leaves room for being
    // pushed back a little.
    EXPECT_GT(body->position().z, 3.8f) << "it reached the wall";
    EXPECT_LT(deepest, 0.25f) << "it never sinks far into the wall";
    // The body is placed by code every step, yet each contact may begin only once.
    EXPECT_EQ(SortedLog(),
              (Lines{"Body touches Floor", "Body touches Wall", "Floor touches Body", "Wall touches Body"}));
}

INSTANTIATE_TEST_SUITE_P(Heights, PhysicsWallTest, ::testing::Values(WallCase{1.2f}, WallCase{3.0f}));

TEST_F(PhysicsWorldTest, ABodyPushedForwardEveryStepTouchesItsFloorOnceAndFallsIntoAGap) {
    Box("Near", {0, -20, -1.5f}, {6, 40, 7});  // top at y = 0, from z = -5 to 2
    Box("Far", {0, -20, 10}, {6, 40, 10});     // from z = 5 to 15
    Node* body = Body("Body", {0, 0, 0});
    body->AddComponent<Pusher>();
    // The near box ends at z = 2 and the gap is 3 units wide, so at 6 units per second the body
    // has about half a second to drop below the edge of the far box. Both boxes are 40 tall, so it
    // then slides down along the far one.
    Steps(100);
    EXPECT_LT(body->position().y, -2) << "fell into the gap";
    EXPECT_LT(body->position().z + 0.5f, 5.25f) << "held by the far side of the gap";
    EXPECT_EQ(std::count(log.begin(), log.end(), "Body touches Near"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Body touches Far"), 1);
}

// A floor that has lain still for a while is looked at again only when its node changes; each of these
// changes must still reach it, and the body resting on it falls.
struct StillFloorCase {
    const char* change;
    // Gets the parent as well as the floor, because some changes are made only to the parent and
    // have to reach the collider through it.
    std::function<void(Node& base, Node& floor)> apply;
};
struct PhysicsStillFloorTest : ::testing::TestWithParam<StillFloorCase>, PhysicsScene {};

TEST_P(PhysicsStillFloorTest, AFloorThatLayStillStillLeavesItsBodyToFallWhenItChanges) {
    Node* base = root->CreateChild("Base");
    base->SetLocalScale({20, 1, 20});
    Node* floor = base->CreateChild("Floor");
    // The parent's scale makes this child 20 by 1 by 20, and with a y scale of 1 its top is at y =
    // 0.
    floor->SetLocalPosition({0, -0.5f, 0});
    floor->SetLayer(12);
    floor->AddComponent<BoxCollider>();
    // Three units off centre, so when the parent shrinks to scale 1 the floor ends at x = 0.5 and
    // no longer lies under the body.
    Node* body = Body("Body", {3, 0, 0});
    body->SetLayer(10);
    // Has no effect at first, as the floor is on layer 12; it matters to the case that moves the
    // floor to layer 11.
    physics.IgnoreLayerCollision(10, 11);
    Steps(50);
    ASSERT_NEAR(body->position().y, 0, 0.02);
    GetParam().apply(*base, *floor);
    Steps(30);
    EXPECT_LT(body->position().y, -1) << GetParam().change;
}
INSTANTIATE_TEST_SUITE_P(Changes, PhysicsStillFloorTest,
                         ::testing::Values(StillFloorCase{"its parent moved away",
                                                          [](Node& base, Node&) {
                                                              base.SetPosition({0, 0, 50});
                                                          }},
                                           StillFloorCase{"its parent shrunk",
                                                          [](Node& base, Node&) {
                                                              base.SetLocalScale({1, 1, 1});
                                                          }},
                                           StillFloorCase{"its layer became an ignored one",
                                                          [](Node&, Node& floor) { floor.SetLayer(11); }},
                                           StillFloorCase{
                                               "its collider was disabled", [](Node&, Node& floor) {
                                                   floor.GetComponent<BoxCollider>()->SetEnabled(false);
                                               }}));

TEST_F(PhysicsWorldTest, AFloorMovedUnderAnotherNodeFollowsThatNodesAncestorsFromThenOn) {
    Node* floor = Floor();
    Node* body = Body("Body", {0, 0, 0});
    Node* holder = root->CreateChild("Holder");
    Node* other = holder->CreateChild("Other");
    Steps(20);
    // Keeps the world placement, so only the chain of ancestors changes. The later move of the top
    // node is noticed only if that new chain is followed.
    floor->SetParent(other, true);
    Steps(20);
    ASSERT_NEAR(body->position().y, 0, 0.02) << "a move that keeps the world placement moves nothing";
    holder->SetPosition({0, 0, 50});  // two levels above the floor, neither of them simulated
    Steps(30);
    EXPECT_LT(body->position().y, -1);
}

TEST_F(PhysicsWorldTest, ACarriedKinematicPieceWithOnlyATriggerEntersTheBodyItIsCarriedInto) {
    Floor();
    Body("Body", {0, 0, 5});
    Node* carrier = root->CreateChild("Carrier");
    carrier->SetPosition({0, 0.5f, -5});
    // Only the carrier is ever moved; the piece's own local placement never changes, so its
    // trigger must follow the parent's movement.
    Node* piece = carrier->CreateChild("Piece");
    piece->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    piece->AddComponent<BoxCollider>(BoxColliderDef{.isTrigger = true});
    piece->AddComponent<ContactLog>(&log);
    Steps(5);
    EXPECT_EQ(physics.objectCount(), 3)
        << "floor, body and the piece's trigger: its empty body meets nothing";
    // Fifty steps of 0.2 take the piece from z = -5 to 5, the body's own place. The boxes meet
    // near z = 4, so the last few steps deepen an overlap that must not be reported again.
    for (int i = 0; i < 50; ++i) {
        carrier->SetPosition(carrier->position() + Vec3{0, 0, 0.2f});
        Steps(1);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "Piece enters Body"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Body enters Piece"), 1);
}

TEST_F(PhysicsWorldTest, ABodyThatMetNothingJoinsWhereItWasCarriedAndOnTheLayerItWasGiven) {
    // Covers z = 8 to 12, right under the place where the piece is let go, so a body that joined
    // on its old layer 0 would land on it.
    Box("Floor", {0, -0.5f, 10}, {4, 1, 4});
    physics.IgnoreLayerCollision(0, 7);
    Node* carrier = root->CreateChild("Carrier");
    carrier->SetPosition({0, 2, 0});
    Node* piece = carrier->CreateChild("Piece");
    auto* body = piece->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    Steps(2);
    for (int i = 0; i < 10; ++i) {
        // Moves a body that has no collider and so is not in the world; its placement has to be
        // read from the node when it joins.
        carrier->SetPosition(carrier->position() + Vec3{0, 0, 1});
        Steps(1);
    }
    piece->SetLayer(7);
    Steps(2);
    piece->AddComponent<BoxCollider>();
    body->SetKinematic(false);
    Steps(60);
    EXPECT_NEAR(piece->position().z, 10, 1e-4) << "joined where it was carried";
    EXPECT_LT(piece->position().y, -1) << "on layer 7, which passes through the floor";
}

// A piece with nothing in the world rides on a carrier that the simulation moves every step and code
// moves far; then it joins the world in one of the ways a node can and falls as a dynamic body.
struct JoinCase {
    // Free text for failure messages. The generated tests are named by index instead, as gtest
    // allows only letters, digits and underscores in those names.
    const char* way;
    std::function<void(Node& piece)> leave;  // from a dynamic body with a solid box to out of the world
    std::function<void(Node& piece)> join;   // ... and back to a dynamic body with a solid box
};
struct PhysicsJoinTest : ::testing::TestWithParam<JoinCase>, PhysicsScene {};

TEST_P(PhysicsJoinTest, APieceOutOfTheWorldIsNotWatchedAndJoinsWhereItsNodeIsThen) {
    Node* carrier = Body("Carrier", {0, 0, 0}, RigidBodyDef{.useGravity = false});
    carrier->GetComponent<RigidBody>()->SetVelocity({0, 0, 6});
    // The piece rides two units above the carrier's box, so they never touch and the carrier's
    // speed is not disturbed.
    Node* piece = carrier->CreateChild("Piece");
    piece->SetLocalPosition({0, 3, 0});
    piece->AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    piece->AddComponent<BoxCollider>(BoxColliderDef{.size = {0.5f, 0.5f, 0.5f}});
    Steps(2);
    GetParam().leave(*piece);
    Steps(2);
    // A node outside the world must not be watched, so moving its carrier costs nothing; joining
    // again must then read the place afresh.
    EXPECT_EQ(piece->_watcher(), nullptr) << GetParam().way;
    Steps(50);
    carrier->SetPosition(carrier->position() + Vec3{40, 0, 0});
    Steps(3);
    const Vec3 dropped = piece->position();
    ASSERT_GT(dropped.z, 6) << "carried at 6 units per second for 57 steps";
    ASSERT_FLOAT_EQ(dropped.x, 40);
    // Let go with its world placement kept, so from here on the carrier no longer moves it.
    piece->SetParent(nullptr, true);
    GetParam().join(*piece);
    auto* body = piece->GetComponent<RigidBody>();
    body->SetUseGravity(true);
    Steps(5);
    EXPECT_NE(piece->_watcher(), nullptr) << GetParam().way;
    EXPECT_FLOAT_EQ(piece->position().x, dropped.x) << GetParam().way;
    // An exact match also shows that the piece brought along neither the carrier's 6 units per
    // second nor a speed made up from the jump of 40 units.
    EXPECT_FLOAT_EQ(piece->position().z, dropped.z) << GetParam().way;
    EXPECT_LT(piece->position().y, dropped.y) << GetParam().way << ": falls from where it was dropped";
    // Five steps of falling from rest are only about 0.06 units, so a larger drop would mean a
    // leftover velocity or a wrong starting place.
    EXPECT_GT(piece->position().y, dropped.y - 0.5f) << GetParam().way;
}
INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsJoinTest,
    ::testing::Values(
        JoinCase{"a kinematic body whose collider is enabled and which turns dynamic (a dropped piece)",
                 [](Node& p) {
                     p.GetComponent<RigidBody>()->SetKinematic(true);
                     p.GetComponent<BoxCollider>()->SetEnabled(false);
                 },
                 [](Node& p) {
                     p.GetComponent<BoxCollider>()->SetEnabled(true);
                     p.GetComponent<RigidBody>()->SetKinematic(false);
                 }},
        JoinCase{"a parked node whose components are enabled again",
                 [](Node& p) {
                     p.GetComponent<RigidBody>()->SetEnabled(false);
                     p.GetComponent<BoxCollider>()->SetEnabled(false);
                 },
                 [](Node& p) {
                     p.GetComponent<RigidBody>()->SetEnabled(true);
                     p.GetComponent<BoxCollider>()->SetEnabled(true);
                 }},
        JoinCase{"a deactivated node activated again", [](Node& p) { p.SetActive(false); },
                 [](Node& p) { p.SetActive(true); }},
        JoinCase{"a kinematic body with no collider that is given one",
                 [](Node& p) {
                     p.GetComponent<RigidBody>()->SetKinematic(true);
                     // Removes the collider itself, unlike the cases that disable it, so joining
                     // needs a new one, made at the same size.
                     Engine::Current().Destroy(p.GetComponent<BoxCollider>());
                 },
                 [](Node& p) {
                     p.AddComponent<BoxCollider>(BoxColliderDef{.size = {0.5f, 0.5f, 0.5f}});
                     p.GetComponent<RigidBody>()->SetKinematic(false);
                 }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PhysicsWorldLifetime, NodesThatOutliveTheirWorldCanStillBeMovedAndRelayered) {
    test::EngineFixture f;
    Node* floor = f.root->CreateChild("Floor");
    {
        // The inner scope ends the world's life while the engine and the floor node go on.
        PhysicsWorld physics(f.engine);
        floor->AddComponent<BoxCollider>();
        f.Frames(3);
        EXPECT_EQ(physics.objectCount(), 1);
    }
    floor->SetPosition({1, 2, 3});  // would reach the gone world if it still watched the node
    floor->SetLayer(3);
    EXPECT_EQ(floor->position().y, 2);
    EXPECT_EQ(floor->_watcher(), nullptr);
}

}  // namespace
}  // namespace plovane
