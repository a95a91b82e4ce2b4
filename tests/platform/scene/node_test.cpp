/*
 * Checks the scene tree: lifetime behind handles, lookup, activity, transforms, sibling order and
 * deferred building. Each Node test builds a small tree under the fixture's root, changes it and
 * reads the result back, mostly without running a frame, since these changes take effect at once.
 * Destruction is the exception, as it waits for the end of a frame. Transform results go through
 * ExpectNear, and the deferred-build tests use Counted to see whether a component was woken.
 */
#include "platform/scene/node.h"

#include <gtest/gtest.h>

#include "platform/scene/component.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

using test::EngineFixture;

// Compares each axis by itself, so angles must match as numbers: 359.99999 and 0 would not pass as
// equal.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Node, HandleReadsEmptyOnceTheNodeIsDestroyedAtTheEndOfTheFrame) {
    EngineFixture f;
    Node* child = f.root->CreateChild("Child");
    Node* grandchild = child->CreateChild("Grandchild");
    Handle<Node> childHandle(child), grandHandle(grandchild);
    // Only the child is named, but its grandchild goes with it, as the second handle shows after
    // the frame.
    f.engine.Destroy(child);
    EXPECT_EQ(childHandle.Resolve(), child) << "destruction is deferred to the end of the frame";
    f.Frames(1);
    EXPECT_FALSE(childHandle.IsValid());
    EXPECT_FALSE(grandHandle.IsValid());
    EXPECT_EQ(f.root->childCount(), 0);
    // A new node may take the freed slot; the old handle stays empty.
    Node* fresh = f.root->CreateChild("Fresh");
    EXPECT_FALSE(childHandle.IsValid());
    EXPECT_EQ(Handle<Node>(fresh).Resolve(), fresh);
}

TEST(Node, FindsBySlashPathBelowAndByNameInTheScene) {
    EngineFixture f;
    Node* canvas = f.root->CreateChild("Canvas");
    Node* image = canvas->CreateChild("GameProcess")->CreateChild("Progress")->CreateChild("Image");
    // The path starts below the node it is asked of, so it does not contain Canvas itself.
    EXPECT_EQ(canvas->FindOrNull("GameProcess/Progress/Image"), image);
    EXPECT_EQ(canvas->FindOrNull("GameProcess/Missing"), nullptr);
    // The scene search takes a bare name and finds it at depth, here four levels below the root.
    EXPECT_EQ(f.scene().FindOrNull("Image"), image);
    EXPECT_EQ(f.scene().FindOrNull("Nothing"), nullptr);
}

TEST(Node, ActiveInHierarchyFollowsTheAncestors) {
    EngineFixture f;
    Node* panel = f.root->CreateChild("Panel");
    Node* button = panel->CreateChild("Button");
    panel->SetActive(false);
    // The button's own flag is untouched by its parent, which is why it comes back by itself when
    // the panel is turned on.
    EXPECT_TRUE(button->activeSelf());
    EXPECT_FALSE(button->activeInHierarchy());
    panel->SetActive(true);
    EXPECT_TRUE(button->activeInHierarchy());
}

TEST(Node, WorldPlacementComposesParentRotationScaleAndPosition) {
    EngineFixture f;
    Node* parent = f.root->CreateChild("Parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Node* child = parent->CreateChild("Child");
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {12, 0, 0});  // +z turned 90° about y is +x, scaled by 2
    child->SetPosition({10, 4, 0});
    // The parent's placement is undone in reverse: (10, 4, 0) - (10, 0, 0) = (0, 4, 0), the turn
    // about y leaves that as it is, and dividing by the scale 2 gives (0, 2, 0).
    ExpectNear(child->localPosition(), {0, 2, 0});
    // The child has no rotation of its own, so it shows its parent's.
    ExpectNear(child->eulerAngles(), {0, 90, 0});
}

TEST(Node, ReparentingKeepsOrResetsTheWorldPlacement) {
    EngineFixture f;
    Node* a = f.root->CreateChild("A");
    a->SetLocalPosition({5, 0, 0});
    Node* b = f.root->CreateChild("B");
    b->SetLocalPosition({0, 3, 0});
    Node* item = a->CreateChild("Item");
    item->SetLocalPosition({1, 0, 0});

    item->SetParent(b, /*worldPositionStays=*/true);
    ExpectNear(item->position(), {6, 0, 0});
    // The world position stays 5 + 1 = 6 on x, so the local one is recomputed against b: (6, 0, 0)
    // - (0, 3, 0).
    ExpectNear(item->localPosition(), {6, -3, 0});

    item->SetParent(a, /*worldPositionStays=*/false);
    // Now the local position is kept and the world one moves: (5, 0, 0) + (6, -3, 0) = (11, -3,
    // 0).
    ExpectNear(item->localPosition(), {6, -3, 0});
    ExpectNear(item->position(), {11, -3, 0});
}

TEST(Node, SiblingIndexOrdersChildren) {
    EngineFixture f;
    Node* first = f.root->CreateChild("First");
    Node* second = f.root->CreateChild("Second");
    Node* third = f.root->CreateChild("Third");
    // The others shift up by one: Third, First, Second.
    third->SetSiblingIndex(0);
    EXPECT_EQ(f.root->GetChildOrNull(0), third);
    EXPECT_EQ(first->GetSiblingIndex(), 1);
    // The gap closes behind it: Third, Second, First. Second therefore keeps index 1, though its
    // neighbours changed.
    first->SetAsLastSibling();
    EXPECT_EQ(f.root->GetChildOrNull(2), first);
    EXPECT_EQ(second->GetSiblingIndex(), 1);
}

/// Counts its lifecycle calls.
struct Counted : Component {
    int created = 0, enabled = 0;
    void OnCreate() override { ++created; }
    void OnEnable() override { ++enabled; }
};

TEST(Node, ADeferredBuildRunsOnceJustBeforeTheNodeIsFirstTurnedOn) {
    EngineFixture f;
    Node* skin = f.root->CreateChild("Skin");
    skin->SetActive(false);
    int builds = 0;
    Counted* counted = nullptr;
    // The callback captures locals by reference, so they must still exist when the build finally
    // runs.
    skin->DeferBuild([&](Node& n) {
        ++builds;
        EXPECT_FALSE(n.activeSelf()) << "built while still off";
        counted = n.AddComponent<Counted>();
        n.CreateChild("Part");
    });
    EXPECT_TRUE(skin->buildDeferred());
    f.root->SetActive(false);
    f.root->SetActive(true);
    EXPECT_EQ(builds, 0) << "an ancestor turned on leaves a node that is off alone";
    // The build runs inside this call, before the node's own flag changes, and the component it
    // adds is then created and enabled with the node.
    skin->SetActive(true);
    EXPECT_EQ(builds, 1);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->created, 1) << "what the build added wakes as the node turns on";
    EXPECT_EQ(counted->enabled, 1);
    EXPECT_NE(skin->FindOrNull("Part"), nullptr);
    skin->SetActive(false);
    skin->SetActive(true);
    EXPECT_EQ(builds, 1) << "built once";
    EXPECT_FALSE(skin->buildDeferred());
}

TEST(Node, EnsureBuiltBuildsANodeThatStaysOff) {
    EngineFixture f;
    Node* skin = f.root->CreateChild("Skin");
    skin->SetActive(false);
    Counted* counted = nullptr;
    skin->DeferBuild([&](Node& n) { counted = n.AddComponent<Counted>(); });
    skin->EnsureBuilt();
    ASSERT_NE(counted, nullptr);
    EXPECT_FALSE(skin->activeSelf());
    // Building and waking are separate: the component exists, but its OnCreate has not been
    // called.
    EXPECT_EQ(counted->created, 0) << "nothing of a node that is off wakes";
    skin->EnsureBuilt();
    // A second build would have added another Counted, so a single component shows that the second
    // call did nothing.
    EXPECT_EQ(skin->components().size(), 1u);
}

TEST(Quat, EulerAnglesRoundTripInDegrees) {
    // Angles come back between 0 and 360, so 350 must return as 350 and not as -10.
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 45, 60}, Vec3{0, 270, 0}, Vec3{350, 10, 5}}) {
        Vec3 back = Quat::Euler(e).EulerAngles();
        ExpectNear(back, e);
    }
}

TEST(Node, RotateAroundOrbitsAboutAWorldAxisThroughAPoint) {
    EngineFixture f;
    Node* camera = f.root->CreateChild("Camera");
    camera->SetPosition({0, 0, -10});
    camera->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // A quarter turn about +y takes +z to +x, and so -z to -x.
    ExpectNear(camera->position(), {-10, 0, 0});
    // The node turns along with its orbit: it now looks along +x from x = -10, still facing the
    // pivot.
    ExpectNear(camera->eulerAngles(), {0, 90, 0});
}

}  // namespace
}  // namespace plovane
