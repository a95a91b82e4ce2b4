/*
 * Checks how the object pool hands out, takes back, re-skins and forgets nodes. The fixture
 * registers a "Stair" template with two hidden skins, so the child that is active tells which skin
 * the pool chose. Nodes go out through Take and come back through UnSpawn, and the tests follow
 * them by pointer to tell reuse from growth. The pool is a shared instance, and the skin for its
 * nodes comes from the static LocalData::curStairSkin.
 */
#include "runner/object_pool.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "progress/local_data.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// A scene with a "StairSpawn" at the origin and the "Stair" template of two skins.
struct PoolFixture : test::EngineFixture {
    test::FunctionSceneSource source;
    Node* spawn = nullptr;

    PoolFixture() {
        source.templates["Stair"] = [] {
            auto n = std::make_unique<Node>("Stair");
            n->CreateChild("Skin0")->SetActive(false);
            n->CreateChild("Skin1")->SetActive(false);
            return n;
        };
        engine.scenes().SetSource(&source);
        spawn = root->CreateChild("StairSpawn");
        Frames(1);
    }
    Node* Take() { return ObjectPool::Instance().Spawn("Stair", {1, 2, 3}, {0, 90, 0}, spawn); }
    // Gives the lowest active child index, or -1 when no skin is shown.
    int ActiveSkin(Node* n) {
        for (int i = 0; i < n->childCount(); ++i)
            if (n->GetChildOrNull(i)->activeSelf()) return i;
        return -1;
    }
};

// With a, b, c in the pool and b still out, c is nearest the end and goes first, then a. The next
// request finds nothing idle, so a fourth node is made.
TEST(ObjectPool, ReusesTheIdleNodeNearestTheEndAndOnlyGrowsWhenNoneIsIdle) {
    PoolFixture f;
    Node* a = f.Take();
    Node* b = f.Take();
    Node* c = f.Take();
    EXPECT_EQ(ObjectPool::Instance().PoolOrNull("Stair")->size(), 3u);
    ObjectPool::Instance().UnSpawn(a);
    ObjectPool::Instance().UnSpawn(c);
    EXPECT_EQ(f.Take(), c);
    EXPECT_EQ(f.Take(), a);
    EXPECT_NE(f.Take(), b);
    EXPECT_EQ(ObjectPool::Instance().PoolOrNull("Stair")->size(), 4u);
}

TEST(ObjectPool, PlacesAStepAtTheWorldPointUnderTheSpawn) {
    PoolFixture f;
    Node* step = f.Take();
    EXPECT_EQ(step->parent(), f.spawn);
    EXPECT_NEAR(step->position().z, 3, 1e-5f);
    EXPECT_NEAR(step->eulerAngles().y, 90, 1e-3f);
}

// The second argument of UnSpawn is the new parent. It takes effect only when the call really
// returns a node in use, so the repeated call leaves the step under Park.
TEST(ObjectPool, ReturningAnIdleOrForeignNodeChangesNothing) {
    PoolFixture f;
    Node* step = f.Take();
    Node* park = f.root->CreateChild("Park");
    ObjectPool::Instance().UnSpawn(step, park);
    EXPECT_EQ(step->parent(), park);
    Node* other = f.root->CreateChild("Other");
    ObjectPool::Instance().UnSpawn(step, f.spawn);  // already idle: not re-parented
    EXPECT_EQ(step->parent(), park);
    ObjectPool::Instance().UnSpawn(other, park);  // in no pool
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(other->parent(), f.root);
}

TEST(ObjectPool, ReskinsIdleNodesOnlyAndNewNodesTakeTheCurrentSkin) {
    PoolFixture f;
    Node* inUse = f.Take();
    Node* idle = f.Take();
    EXPECT_EQ(f.ActiveSkin(inUse), 0);
    ObjectPool::Instance().UnSpawn(idle);
    // Changing the static alone alters no node; InitKnapsackStair applies it to those idle at that
    // moment. A node returned later keeps its old skin, even when it is handed out again.
    LocalData::curStairSkin = 1;
    ObjectPool::Instance().InitKnapsackStair("Stair");
    EXPECT_EQ(f.ActiveSkin(idle), 1);
    EXPECT_EQ(f.ActiveSkin(inUse), 0) << "a piece in use keeps its skin";
    ObjectPool::Instance().UnSpawn(inUse);
    EXPECT_EQ(f.ActiveSkin(inUse), 0) << "until the next re-skin";
    EXPECT_EQ(f.Take(), idle) << "the idle node nearest the end";
    EXPECT_EQ(f.ActiveSkin(idle), 1) << "reused: the skin the re-skin gave it";
    EXPECT_EQ(f.Take(), inUse);
    EXPECT_EQ(f.ActiveSkin(inUse), 0) << "reused: the skin it had";
}

TEST(ObjectPool, ClearPoolPassesOverNodesDestroyedWithTheirSceneAndStartsAfresh) {
    PoolFixture f;
    Node* step = f.Take();
    // The handle can still be asked about the node once it is destroyed, which the raw pointer
    // cannot. The frame that follows Destroy lets the removal happen before the check.
    Handle<Node> old(step);
    f.engine.Destroy(f.spawn);  // the step goes with its parent
    f.Frames(1);
    EXPECT_FALSE(old.IsValid());
    ObjectPool::Instance().ClearPool("Stair");  // a stale entry: passed over
    // Clearing removes the pool itself, not just its entries, so the next Spawn builds a new one
    // of size 1.
    EXPECT_EQ(ObjectPool::Instance().PoolOrNull("Stair"), nullptr);
    Node* fresh = ObjectPool::Instance().Spawn("Stair", {0, 0, 0}, f.root);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(ObjectPool::Instance().PoolOrNull("Stair")->size(), 1u);
}

}  // namespace
}  // namespace plovane
