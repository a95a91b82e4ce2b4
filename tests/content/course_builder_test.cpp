// The course builder on small courses written inline: what each segment builds and where, and every
// kind of fault reported at its JSON pointer.
#include "content/course_builder.h"

#include <gtest/gtest.h>

#include "content/course_checker.h"
#include "content/course_walker.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "runner/object_rotate.h"
#include "runner/object_slide.h"

namespace plovane {
namespace {

// The name handed to Read along with JSON that is already parsed. It comes back in
// ContentError::file, which the fault cases below compare, so no file of this name has to exist.
const std::string kFile = "courses/Map9.json";

// What one course gave: the faults from reading it, or the built root nodes, which this struct
// owns. Node references taken from it are good only while roots is unchanged. Paths for Find start
// below the map, which is roots[0]. Find needs a built course, so the tests assert that errors is
// empty first. A missing node is recorded as a non-fatal failure and the map itself is returned,
// so that the caller still holds a live reference.
struct Built {
    std::vector<ContentError> errors;
    std::vector<std::unique_ptr<Node>> roots;
    Node* map() { return roots.empty() ? nullptr : roots[0].get(); }
    Node& Find(const std::string& path) {
        Node* n = map() ? map()->FindOrNull(path) : nullptr;
        if (!n) ADD_FAILURE() << "no node SceneMap/" << path;
        return n ? *n : *roots[0];
    }
};

/// The segments as a course ending in a finish and a victory run, read and built.
Built BuildCourse(nlohmann::json segments, nlohmann::json extra = nlohmann::json::object()) {
    // The ending goes after the caller's segments, so their indices stay as written. Node names
    // carry the segment index: with one floor given, the floor is Floor0, the finish Finish1 and
    // the run-up of the victory run RunUp2.
    segments.push_back({{"finish", nlohmann::json::object()}});
    segments.push_back({{"victoryRun", {{"platforms", 3}, {"box", false}}}});
    // The extra object carries course-level keys such as edgeColor or look. Segments are set after
    // the copy, so a "segments" key in extra would be overwritten.
    nlohmann::json course = extra;
    course["segments"] = segments;
    Built built;
    Course read = CourseBuilder::Read(course, kFile, "/course", built.errors);
    // Build runs only on a course that was read without faults. Otherwise roots stays empty and
    // map() returns null.
    if (built.errors.empty()) built.roots = CourseBuilder::Build(read);
    return built;
}

/// World-space box of a node's collider: centre and size (axis-aligned pieces only).
struct WorldBox {
    Vec3 centre, size;
    float top() const { return centre.y + size.y / 2; }
};
// Carries two opposite corners of the collider into world space and takes their middle and
// distance. A quarter turn can swap the axes and reverse the order of the corners, hence the
// absolute values: a floor of length 8 laid after a left turn comes out with size.x 8. At other
// angles two corners would not give the true extent.
WorldBox BoxOf(Node& n) {
    auto* box = n.GetComponent<BoxCollider>();
    EXPECT_NE(box, nullptr) << n.PathForMessages();
    if (!box) return {};
    Vec3 a = n.TransformPoint(box->centre() - box->size() * 0.5f);
    Vec3 b = n.TransformPoint(box->centre() + box->size() * 0.5f);
    return {(a + b) * 0.5f, {std::abs(b.x - a.x), std::abs(b.y - a.y), std::abs(b.z - a.z)}};
}

TEST(CourseBuilder, LaysGroundAlongTheRunWithWallsTaggedToStandOnAndDeadlyInFront) {
    Built b = BuildCourse(
        {{{"floor", 6}}, {{"wall", {{"height", 1.5}, {"length", 2}}}}, {{"gap", 3}}, {{"floor", 5}}});
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    WorldBox floor = BoxOf(b.Find("Floor0"));
    // The run starts at z 0 and goes along +z, so a floor of 6 covers 0 to 6 and its centre is at
    // 3.
    EXPECT_FLOAT_EQ(floor.centre.z, 3);
    EXPECT_FLOAT_EQ(floor.top(), 0) << "the runner's feet are at 0";
    EXPECT_EQ(b.Find("Floor0").tag(), "Floor");

    Node& wall = b.Find("Wall1");
    EXPECT_EQ(wall.tag(), "Floor");
    EXPECT_FLOAT_EQ(BoxOf(wall).top(), 1.5f);
    // The wall of length 2 follows the floor directly and covers 6 to 8.
    EXPECT_FLOAT_EQ(BoxOf(wall).centre.z, 7);
    Node& face = b.Find("Wall1/Face");
    EXPECT_EQ(face.tag(), "Obstacle");
    // The wall body can be stood on, while its face kills. The face ends a lip below the top, so
    // that feet sinking slightly into the top on landing do not touch the deadly part.
    EXPECT_NEAR(BoxOf(face).top(), 1.5f - CourseWalker::kWallLip, 1e-5);
    EXPECT_LE(BoxOf(face).centre.z + BoxOf(face).size.z / 2, 6.0f + 1e-5f) << "the face is at the front";

    // The gap builds no node but still takes index 2 and its 3 units of length. The next floor is
    // therefore Floor3 and covers 11 to 16, with its centre at 13.5.
    EXPECT_FLOAT_EQ(BoxOf(b.Find("Floor3")).centre.z, 13.5f) << "the gap left 8 … 11 empty";
    // The kill zone is a second root beside the map, not a child of it, so Find cannot reach it.
    // The null check has to be fatal because the lines below dereference the pointer.
    Node* kill = b.roots.size() > 1 ? b.roots[1].get() : nullptr;
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->name(), "KillZone");
    EXPECT_EQ(kill->tag(), "Obstacle");
    EXPECT_FLOAT_EQ(BoxOf(*kill).top(), -CourseWalker::kKillDepth);
    EXPECT_GT(BoxOf(*kill).size.z, 30) << "it reaches under the whole course";
}

TEST(CourseBuilder, PaintsObstaclesPadsAndTheKillZoneInTheCoursesOwnColours) {
    // The inner pairs become objects with one key and the outer list an array of them, which is
    // the form Read expects. The same segments are built twice, so that any difference in colour
    // comes from the course-level keys alone.
    const nlohmann::json segments = {{{"floor", 6}},
                                     {{"obstacle", nlohmann::json::object()}},
                                     {{"floor", 5}},
                                     {{"jumpPad", nlohmann::json::object()}},
                                     {{"floor", 5}}};
    auto colourOf = [](Node& n) { return n.GetComponent<MeshRenderer>()->color(); };
    Built plain = BuildCourse(segments);
    ASSERT_EQ(plain.errors.size(), 0u) << plain.errors[0].Message();
    // The expected defaults are taken from a default-constructed Course rather than written out,
    // so this check follows a change of the defaults.
    EXPECT_EQ(colourOf(plain.Find("Obstacle1")), Course{}.obstacleColor);
    EXPECT_EQ(colourOf(*plain.roots[1]), Course{}.killZoneColor) << "water by default";
    Built themed = BuildCourse(
        segments, {{"obstacleColor", "#b5302a"}, {"padColor", "#4a3328"}, {"killZoneColor", "#00000000"}});
    ASSERT_EQ(themed.errors.size(), 0u) << themed.errors[0].Message();
    // Six hex digits give three channels, each divided by 255, and an alpha of 1. 0xb5 is 181, so
    // red is about 0.71.
    EXPECT_EQ(colourOf(themed.Find("Obstacle1")), (Color{0xb5 / 255.0f, 0x30 / 255.0f, 0x2a / 255.0f, 1}));
    EXPECT_EQ(colourOf(themed.Find("JumpPad3")), (Color{0x4a / 255.0f, 0x33 / 255.0f, 0x28 / 255.0f, 1}));
    // The eight-digit form sets the alpha as well. A kill zone with alpha 0 must keep its node and
    // its tag, because the tag is what makes it deadly; an implementation that skipped invisible
    // pieces would fail here.
    EXPECT_EQ(colourOf(*themed.roots[1]).a, 0) << "hidden over a world below, still deadly";
    EXPECT_EQ(themed.roots[1]->tag(), "Obstacle");
}

TEST(CourseBuilder, PutsItemsOnTheNextFloorInOrderWithTheirTags) {
    // Stairs, coins, gifts and tips are not ground themselves. They wait for the next floor and
    // become its children, so the four item segments here all end up on segment 4, named Floor4.
    Built b = BuildCourse({{{"stairs", 2}},
                           {{"coins", 1}},
                           {{"gift", nlohmann::json::object()}},
                           {{"tip", "TipJump"}},
                           {{"floor", 12}}});
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    Node& floor = b.Find("Floor4");
    // Comparing the whole list also shows that the floor has no other children. This works because
    // no edgeColor is given: kerbs are children of the floor too and have no collider, so they
    // would stop the loop at its assertion.
    std::vector<std::pair<std::string, std::string>> items;  // name, tag in child order
    std::vector<float> z;
    for (auto& child : floor.children()) {
        items.emplace_back(child->name(), child->tag());
        z.push_back(child->position().z);
        auto* box = child->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger()) << child->name();
    }
    std::vector<std::pair<std::string, std::string>> expected{{"Stair0", "Stair"},
                                                              {"Stair1", "Stair"},
                                                              {"Coin0", "Coin"},
                                                              {"Gift0", "Gift"},
                                                              {"TipJump", "TipJump"}};
    EXPECT_EQ(items, expected);
    // The first item stands 1 into the floor and the others follow at 1.5, so the five are at 1,
    // 2.5, 4, 5.5 and 7. The last must be at 9.5 or before to leave 2.5 of the 12 clear.
    EXPECT_FLOAT_EQ(z.front(), 1);
    for (size_t k = 1; k < z.size(); ++k) EXPECT_NEAR(z[k] - z[k - 1], 1.5f, 1e-4) << k;
    EXPECT_LE(z.back(), 12 - 2.5f) << "a clear run-up after the last item";
}

// A pickup is two nodes: the outer one holds the trigger and the tag, and its child Look holds the
// picture and the rotation. If the rotation sat on the outer node, the trigger box would turn with
// it and the space in which a pickup is taken would change from frame to frame.
TEST(CourseBuilder, SpinsThePicturesOfPickupsWhileTheirTriggersStandStill) {
    Built b = BuildCourse({{{"stairs", 1}}, {{"coins", 1}}, {{"floor", 12}}});
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    for (const char* name : {"Floor2/Stair0", "Floor2/Coin0"}) {
        SCOPED_TRACE(name);
        Node& pickup = b.Find(name);
        EXPECT_EQ(pickup.GetComponent<ObjectRotate>(), nullptr) << "the trigger's node never turns";
        Node* look = pickup.FindOrNull("Look");
        ASSERT_NE(look, nullptr);
        EXPECT_NE(look->GetComponent<ObjectRotate>(), nullptr);
        EXPECT_EQ(look->GetComponent<BoxCollider>(), nullptr);
        // The picture's solids are children of Look, so turning that one node turns them all. An
        // empty Look would spin with nothing to see.
        EXPECT_GT(look->childCount(), 0) << "the picture turns with it";
    }
}

TEST(CourseBuilder, MarksBothEdgesOfEveryFloorWithDrawnKerbsInTheEdgeColour) {
    Built marked = BuildCourse({{{"floor", 6}}}, {{"edgeColor", "#173049"}});
    ASSERT_EQ(marked.errors.size(), 0u) << marked.errors[0].Message();
    Node& floor = marked.Find("Floor0");
    for (const char* side : {"EdgeLeft", "EdgeRight"}) {
        Node* kerb = floor.FindOrNull(side);
        ASSERT_NE(kerb, nullptr) << side;
        auto* mesh = kerb->GetComponent<MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        // One channel is enough to tell the edge colour from another. The tolerance of 0.001 is
        // below one colour step, 1/255 or about 0.004, so a value that is off by one would fail.
        EXPECT_NEAR(mesh->color().b, 0x49 / 255.0f, 1e-3f);
        EXPECT_FLOAT_EQ(mesh->size().z, 6) << "the floor's whole length";
        // The distance of the kerb's middle from the centre line plus half its width gives its
        // outer side. That has to be 2, half the run's width of 4, so the kerb neither overhangs
        // the floor nor leaves a strip outside it. The absolute value lets one check serve both
        // sides.
        EXPECT_NEAR(std::abs(mesh->centre().x) + mesh->size().x / 2, 2, 1e-4f) << "at the edge of a run of 4";
        EXPECT_EQ(kerb->GetComponent<BoxCollider>(), nullptr) << "drawn only";
    }
    // The same floor without edgeColor. The key alone decides whether kerbs are made.
    Built bare = BuildCourse({{{"floor", 6}}});
    EXPECT_EQ(bare.Find("Floor0").FindOrNull("EdgeLeft"), nullptr) << "no edge colour, no kerbs";
}

TEST(CourseBuilder, TurnsLeftThenRightAroundCornerPointsThatParentTheirTriggers) {
    Built b = BuildCourse(
        {{{"floor", 6}}, {{"corner", "left"}}, {{"floor", 8}}, {{"corner", "right"}}, {{"floor", 6}}});
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    // A corner is a square as wide as the run. After the floor of 6 it covers z 6 to 10, and the
    // corner's node sits at its centre, 8.
    Node& left = b.Find("Corner1");
    EXPECT_EQ(left.FindOrNull("Turn")->tag(), "RotateLeft");
    Vec3 c1 = left.position();
    EXPECT_FLOAT_EQ(c1.x, 0);
    EXPECT_FLOAT_EQ(c1.z, 8) << "the square's centre: 6 of floor and half the width of 4";
    // The runner arrives along +z, so a smaller z means that it meets the trigger before the
    // corner point it has to turn around.
    EXPECT_LT(left.FindOrNull("Turn")->position().z, c1.z) << "the trigger comes before the corner point";
    // After a left turn the run goes along -x on the corner's z.
    WorldBox after = BoxOf(b.Find("Floor2"));
    EXPECT_FLOAT_EQ(after.centre.z, c1.z);
    // The corner square reaches 2 to each side of x 0. The floor of 8 starts at its edge, x -2,
    // and runs to -10, which puts its centre at -6.
    EXPECT_FLOAT_EQ(after.centre.x, -2 - 4);
    EXPECT_FLOAT_EQ(after.size.x, 8);
    Node& right = b.Find("Corner3");
    EXPECT_EQ(right.FindOrNull("Turn")->tag(), "RotateRight");
    // The second square covers x -10 to -14, so its centre is at -12. It keeps the z of the first
    // corner, because the run between them is parallel to x.
    EXPECT_FLOAT_EQ(right.position().x, -12);
    EXPECT_FLOAT_EQ(right.position().z, c1.z);
    // And after the right turn along +z on that corner's x.
    WorldBox last = BoxOf(b.Find("Floor4"));
    EXPECT_FLOAT_EQ(last.centre.x, -12);
    // The last floor begins at the far edge of the second square, z 8 + 2 = 10, and its length of
    // 6 puts the centre at 13.
    EXPECT_FLOAT_EQ(last.centre.z, c1.z + 2 + 3);
}

TEST(CourseBuilder, EndsInTheFinishMarkerAndAVictoryRunWithTheEndBoxAboveTheTopPlatform) {
    // This course is written out in full because BuildCourse appends its own ending with three
    // platforms and no box, and nothing may follow a victory run.
    nlohmann::json segments = {{{"floor", 6}},
                               {{"finish", nlohmann::json::object()}},
                               {{"victoryRun", {{"platforms", 4}, {"box", true}}}}};
    Built b;
    Course read = CourseBuilder::Read({{"segments", segments}}, kFile, "/course", b.errors);
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    b.roots = CourseBuilder::Build(read);
    Node& marker = b.Find("VictoryBox/Progress");
    EXPECT_FLOAT_EQ(marker.position().z, 8);
    EXPECT_FLOAT_EQ(marker.position().y, 0);
    EXPECT_EQ(b.Find("VictoryBox/Line").tag(), "VictoryCollider");

    // Starts below the first platform's top of 0, so that the first comparison passes as well.
    // After the loop it holds the top of the highest platform, against which the end zone is
    // measured.
    float lastTop = -1;
    for (int k = 0; k < 4; ++k) {
        Node& platform = b.Find("VictoryRun/Stage" + std::to_string(k) + "/Platform");
        EXPECT_EQ(platform.tag(), "Victory");
        EXPECT_GT(BoxOf(platform).top(), lastTop) << "each platform higher than the one before";
        lastTop = BoxOf(platform).top();
    }
    EXPECT_FLOAT_EQ(BoxOf(b.Find("VictoryRun/Stage0/Platform")).top(), 0) << "level with the run";
    // The box sits below the parent of the top platform, with its animation and its effect.
    Node& box = b.Find("VictoryRun/Stage3/Box");
    ASSERT_NE(box.GetComponent<Animator>(), nullptr);
    // No frame runs between setting the flag and reading the state, so the change has to take
    // effect within SetBool.
    box.GetComponent<Animator>()->SetBool("Open", true);
    EXPECT_EQ(box.GetComponent<Animator>()->state(), "open");
    ASSERT_NE(box.FindOrNull("Effect"), nullptr);
    EXPECT_NE(box.FindOrNull("Effect")->GetComponent<ParticleEffect>(), nullptr);
    Node& end = b.Find("VictoryRun/EndZone");
    EXPECT_EQ(end.tag(), "VictoryEnd");
    // The lower side of the end zone, its centre less half its height, must be more than 1.2 above
    // the top platform. A runner that merely stands there does not touch it and has to build
    // higher to reach the end.
    EXPECT_GT(BoxOf(end).centre.y - BoxOf(end).size.y / 2, lastTop + 1.2f)
        << "above a runner standing on top";
}

TEST(CourseBuilder, AVictoryRunWithoutTheBoxHasNoEndZone) {
    Built b = BuildCourse({{{"floor", 6}}});
    ASSERT_EQ(b.errors.size(), 0u);
    // BuildCourse asks for three platforms without a box, so Stage2 is the top one. The two
    // missing nodes are looked up with FindOrNull, since Find would count their absence as a
    // failure.
    EXPECT_EQ(b.map()->FindOrNull("VictoryRun/EndZone"), nullptr);
    EXPECT_EQ(b.map()->FindOrNull("VictoryRun/Stage2/Box"), nullptr);
    EXPECT_NE(b.map()->FindOrNull("VictoryRun/Stage2/Back"), nullptr) << "a runner on top still stops";
}

TEST(CourseBuilder, LaysTurningAndSlidingHazardsOnGroundAsDeadlyKinematicBodies) {
    // Each hazard takes ground of its own length. The spinner covers 6 to 8.4, the next floor 8.4
    // to 13.4, the slider 13.4 to 13.9 and the last floor 13.9 to 18.9. Their centres of 7.2,
    // 13.65 and 16.4 are the numbers checked below.
    Built b = BuildCourse({{{"floor", 6}},
                           {{"spinner", {{"length", 2.4}, {"height", 0.9}, {"speed", -3}}}},
                           {{"floor", 5}},
                           {{"slider", {{"length", 0.5}, {"height", 1}, {"travel", 1.4}, {"speed", 0.05}}}},
                           {{"floor", 5}}});
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    Node& spinner = b.Find("Spinner1");
    EXPECT_EQ(spinner.tag(), "Floor") << "ground under the sweep";
    EXPECT_FLOAT_EQ(BoxOf(spinner).centre.z, 7.2f);
    EXPECT_FLOAT_EQ(BoxOf(spinner).top(), 0);
    Node& bar = b.Find("Spinner1/Bar");
    Node& post = b.Find("Spinner1/Post");
    EXPECT_EQ(bar.tag(), "Obstacle");
    EXPECT_EQ(post.tag(), "Obstacle");
    EXPECT_NEAR(BoxOf(bar).top(), 0.9f, 1e-5);
    // The right side is the bar's underside, its centre less half its height. The post must end
    // there exactly: shorter, and the bar would float; longer, and it would stick into the bar.
    EXPECT_NEAR(BoxOf(post).top(), BoxOf(bar).centre.y - BoxOf(bar).size.y / 2, 1e-5)
        << "the post holds the bar";
    EXPECT_NEAR(BoxOf(bar).size.x, 2.4f, 1e-4) << "the bar starts across the run";
    ASSERT_NE(bar.GetComponent<ObjectRotate>(), nullptr);
    // The sign must survive, since a negative speed turns the bar the other way. Zero is refused
    // by Read, as one of the fault cases shows.
    EXPECT_EQ(bar.GetComponent<ObjectRotate>()->speed, -3);
    // Turning about the upright axis keeps the bar at its height, so a runner faces the same 0.9
    // whatever the angle.
    EXPECT_EQ(bar.GetComponent<ObjectRotate>()->rotateAngle, (Vec3{0, 1, 0})) << "flat over the run";

    Node& slider = b.Find("Slider3");
    EXPECT_FLOAT_EQ(BoxOf(slider).centre.z, 13.65f);
    Node& block = b.Find("Slider3/Block");
    EXPECT_EQ(block.tag(), "Obstacle");
    EXPECT_NEAR(BoxOf(block).top(), 1, 1e-5);
    EXPECT_NEAR(BoxOf(block).size.x, 2, 1e-5) << "half the run's width";
    auto* slide = block.GetComponent<ObjectSlide>();
    ASSERT_NE(slide, nullptr);
    // The block is 2 wide, so 1.4 from the middle it covers 0.4 to 2.4 and x 0 is free. With a
    // distance of less than 1 it would cover the centre line all the time.
    EXPECT_FLOAT_EQ(slide->distance, 1.4f) << "at either end the centre line is clear of the block";
    EXPECT_FLOAT_EQ(slide->speed, 0.05f);
    EXPECT_EQ(slide->axis, (Vec3{1, 0, 0})) << "across the run";
    // Both moving parts need a kinematic body: their own components set the position, and gravity
    // or a contact must not move them.
    for (Node* moving : {&bar, &block}) {
        auto* body = moving->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr) << moving->name();
        EXPECT_TRUE(body->isKinematic()) << "moved by its component, followed by the physics world";
    }
    EXPECT_FLOAT_EQ(BoxOf(b.Find("Floor4")).centre.z, 16.4f);
}

TEST(CourseBuilder, TakesTheColoursAndSizesOfTheSharedPiecesFromTheCoursesLook) {
    // Each value differs from what the piece would otherwise have, so a key that was read but not
    // passed on would show up below.
    nlohmann::json look = {{"podium", {"#ff0000", "#00ff00"}},
                           {"banner", "#123456"},
                           {"finishLength", 6},
                           {"platformLength", 2},
                           {"platformRise", 0.5}};
    Built b = BuildCourse({{{"floor", 6}}}, {{"look", look}});
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    auto colourOf = [](Node& n) { return n.GetComponent<MeshRenderer>()->color(); };
    EXPECT_EQ(colourOf(b.Find("VictoryBox/Line/Banner")),
              (Color{0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}));
    // Two podium colours for three platforms: the list starts again after its end, so the third
    // platform is red like the first.
    const Color podium[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        Node& platform = b.Find("VictoryRun/Stage" + std::to_string(k) + "/Platform");
        EXPECT_EQ(colourOf(platform), podium[k]) << "the podium colours in turn";
        // Platform k stands k times the rise above the run: 0, 0.5 and 1.
        EXPECT_NEAR(BoxOf(platform).top(), 0.5f * float(k), 1e-5);
        EXPECT_NEAR(BoxOf(platform).size.z, 2, 1e-5);
    }
    EXPECT_FLOAT_EQ(BoxOf(b.Find("Finish1")).size.z, 6);
    // The floor ends at 6 and the finish of 6 at 12. The run-up covers 12 to 14, with its centre
    // at 13.
    EXPECT_FLOAT_EQ(BoxOf(b.Find("RunUp2")).centre.z, 6 + 6 + 1)
        << "the run-up starts after the longer finish";
}

/// A stair skin's unit piece: a box of its colour and a white cap, and a child with a stripe.
std::unique_ptr<Node> SkinPiece(Color color) {
    auto piece = std::make_unique<Node>("Skin");
    // Body and cap together fill a unit cube around the node. The body covers y -0.5 to 0.3 and
    // the cap 0.3 to 0.5, so the scale given to a copy of the piece is also its size.
    MeshRendererDef body, cap;
    body.size = {1, 0.8f, 1};
    body.centre = {0, -0.1f, 0};
    body.color = color;
    piece->AddComponent<MeshRenderer>(body);
    cap.size = {1, 0.2f, 1};
    cap.centre = {0, 0.4f, 0};
    piece->AddComponent<MeshRenderer>(cap);
    // A solid on a child node as well as those on the piece's own node: a builder that copied just
    // the components of the top node would lose the stripe.
    Node* stripe = piece->CreateChild("Part1");
    stripe->SetLocalPosition({0, 0.4f, 0});
    MeshRendererDef top;
    top.size = {1, 0.2f, 1};
    top.color = Color{1, 1, 1, 1};
    stripe->AddComponent<MeshRenderer>(top);
    return piece;
}

TEST(CourseBuilder, DecorativeStairsCarryOneChildPerStairSkinBuiltFromItsPiece) {
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // This vector owns the pieces and skins borrows them. The plain pointers survive growth of the
    // vector, because only the unique_ptrs move and not the nodes. Declared before b, the pieces
    // are also destroyed after it, so they are still there when a skin not yet shown is built on
    // activation.
    std::vector<std::unique_ptr<Node>> pieces;
    std::vector<const Node*> skins;
    for (Color c : colors) skins.push_back((pieces.emplace_back(SkinPiece(c))).get());
    nlohmann::json segments = {{{"floor", 10}},
                               {{"stairs", 1}},
                               {{"floor", 12}},
                               {{"finish", nlohmann::json::object()}},
                               {{"victoryRun", {{"platforms", 3}, {"box", false}}}}};
    Built b;
    // sceneStairs 2 gives two groups of decorative stairs. With two stairs in each, three skins
    // per stair and four steps per skin, building everything at once would make 48 steps, against
    // 16 for the one skin that shows.
    Course read =
        CourseBuilder::Read({{"sceneStairs", 2}, {"segments", segments}}, kFile, "/course", b.errors);
    ASSERT_EQ(b.errors.size(), 0u) << b.errors[0].Message();
    b.roots = CourseBuilder::Build(read, skins);
    Node& scenery = b.Find("SceneStair");
    ASSERT_EQ(scenery.childCount(), 2);
    for (auto& group : scenery.children()) {
        ASSERT_EQ(group->childCount(), 2) << group->name();
        for (auto& stair : group->children()) {
            ASSERT_EQ(stair->childCount(), 3) << "one child per skin";
            for (int skin = 0; skin < 3; ++skin) {
                Node* look = stair->GetChildOrNull(skin);
                EXPECT_EQ(look->name(), "Skin" + std::to_string(skin));
                EXPECT_EQ(look->activeSelf(), skin == 0)
                    << "skin 0 shows until the level controller re-skins";
                EXPECT_EQ(look->buildDeferred(), skin != 0) << "a skin not shown is built when first shown";
                // This count has to come before SetActive. A deferred skin is still empty here and
                // gets its four steps in that call, without a frame being run. For skin 0, which
                // is active already, the call changes nothing.
                EXPECT_EQ(look->childCount(), skin == 0 ? 4 : 0);
                look->SetActive(true);
                ASSERT_EQ(look->childCount(), 4) << "four steps";
                float lastHeight = 0;
                for (auto& step : look->children()) {
                    EXPECT_TRUE(colors[skin] == step->GetComponent<MeshRenderer>()->color());
                    // The two components are the body and the cap of SkinPiece. Copying just the
                    // first renderer would leave one.
                    EXPECT_EQ(step->components().size(), 2u) << "every solid of the piece";
                    Node* stripe = step->FindOrNull("Part1");
                    ASSERT_NE(stripe, nullptr) << "the piece's children come along";
                    // The child keeps its place in the piece's own unit space, 0.4 up. The scale
                    // of the step above it stretches that to the step's height, so the offset
                    // itself must not be scaled as well.
                    EXPECT_FLOAT_EQ(stripe->localPosition().y, 0.4f);
                    EXPECT_GT(step->localScale().y, lastHeight) << "each step higher, the piece scaled to it";
                    lastHeight = step->localScale().y;
                }
            }
        }
    }

    // The search goes by name alone and stops at its first match. The tag check below makes sure
    // that this is the pickup and not a decorative stair.
    Node* found = b.map()->FindInSubtreeOrNull("Stair0");  // on its floor, laid before the scenery
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->tag(), "Stair");
    Node& pickup = *found->FindOrNull("Look");  // its spinning picture
    ASSERT_EQ(pickup.childCount(), 3) << "the pickup too: one look per skin";
    for (int skin = 0; skin < 3; ++skin) {
        Node* look = pickup.GetChildOrNull(skin);
        EXPECT_EQ(look->name(), "Skin" + std::to_string(skin));
        EXPECT_EQ(look->activeSelf(), skin == 0);
        look->SetActive(true);
        ASSERT_EQ(look->childCount(), 2) << "two pieces";
        EXPECT_TRUE(colors[skin] == look->GetChildOrNull(0)->GetComponent<MeshRenderer>()->color());
    }

    // The same Course is built a second time, now without skins, so Build must leave it unchanged.
    // Assigning to roots destroys the first tree: scenery, pickup and found all point into it,
    // which is why found is looked up again.
    b.roots = CourseBuilder::Build(read);
    EXPECT_EQ(b.map()->FindOrNull("SceneStair"), nullptr) << "no skins, no decorative stairs";
    found = b.map()->FindInSubtreeOrNull("Stair0");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->FindOrNull("Look/Piece0"), nullptr) << "no skins: the pickup's own pieces";
}

// One faulty course with the place and the beginning of the message it must produce. The label
// becomes part of the test's name, so it has to be unique among the cases even after its spaces
// are replaced.
struct BadCourse {
    const char* label;
    nlohmann::json course;
    const char* pointer;
    const char* what;  // the start of the message
};

// GoogleTest finds this through the parameter's namespace when it prints a failing case. Without
// it the struct would be shown as raw bytes.
void PrintTo(const BadCourse& c, std::ostream* out) {
    *out << c.label;
}

class BadCourses : public testing::TestWithParam<BadCourse> {};

// The ending with both segments left empty. Read accepts that, so a case built on it has no fault
// besides its own.
nlohmann::json End() {
    return {{{"finish", nlohmann::json::object()}}, {{"victoryRun", nlohmann::json::object()}}};
}
// The case's own segments come first and the ending after them, so the indices in the expected
// pointers count from the first segment written in the case.
nlohmann::json With(nlohmann::json first) {
    nlohmann::json list = std::move(first);
    for (auto& s : End()) list.push_back(s);
    return {{"segments", list}};
}

TEST_P(BadCourses, AreReportedAtTheirPointer) {
    const BadCourse& c = GetParam();
    std::vector<ContentError> errors;
    CourseBuilder::Read(c.course, kFile, "/course", errors);
    // Read may collect several faults, but just the first is compared, so a case has to make its
    // intended fault come out first. The assertion is fatal because the lines below index into the
    // list.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].file, kFile);
    EXPECT_EQ(errors[0].pointer, c.pointer) << errors[0].Message();
    // Compares as many characters as the case gives, so an expected text may stop before a part
    // that would change, such as the rest of the list of known segments.
    EXPECT_EQ(errors[0].what.substr(0, std::string(c.what).size()), c.what) << errors[0].Message();
}

INSTANTIATE_TEST_SUITE_P(
    CourseBuilder, BadCourses,
    testing::Values(
        BadCourse{"unknown segment", With({{{"flor", 3}}}), "/course/segments/0/flor",
                  "unknown segment 'flor' (known: floor, wall, gap"},
        BadCourse{"two keys", With({{{"floor", 3}, {"gap", 2}}}), "/course/segments/0",
                  "a segment is an object with one key, got 2 (floor, gap)"},
        BadCourse{"length out of range", With({{{"floor", 0}}}), "/course/segments/0/floor",
                  "expected a number from 1 to 300, got 0"},
        BadCourse{"wall without height", With({{{"wall", {{"length", 2}}}}}),
                  "/course/segments/0/wall/height", "missing"},
        BadCourse{"unknown wall field", With({{{"wall", {{"height", 1}, {"hieght", 2}}}}}),
                  "/course/segments/0/wall/hieght", "unknown field 'hieght'"},
        BadCourse{"wall given as a number", With({{{"wall", 1.5}}}), "/course/segments/0/wall",
                  "expected an object, got 1.5"},
        BadCourse{"bad tip", With({{{"tip", "TipRun"}}, {{"floor", 8}}}), "/course/segments/0/tip",
                  "expected one of TipStair, TipObstacle, TipJump, TipJump2"},
        BadCourse{"bad corner", With({{{"corner", "up"}}, {{"floor", 8}}}), "/course/segments/0/corner",
                  "expected one of left, right"},
        BadCourse{"fractional count", With({{{"stairs", 1.5}}, {{"floor", 8}}}), "/course/segments/0/stairs",
                  "expected an integer"},
        BadCourse{"items before a wall", With({{{"stairs", 2}}, {{"wall", {{"height", 1}}}}}),
                  "/course/segments/0",
                  "the 'stairs' go on the next floor, but a wall (/course/segments/1) comes first"},
        BadCourse{"too many items for the floor", With({{{"coins", 9}}, {{"floor", 5}}}),
                  "/course/segments/1", "a floor of 5 has no room for its 9 items"},
        BadCourse{"right corner along z", With({{{"floor", 4}}, {{"corner", "right"}}, {{"floor", 6}}}),
                  "/course/segments/1", "a right corner needs the run along x"},
        BadCourse{"left corner along x",
                  With({{{"corner", "left"}}, {{"floor", 6}}, {{"corner", "left"}}, {{"floor", 6}}}),
                  "/course/segments/2", "a left corner needs the run along z"},
        BadCourse{"corner without room to turn", With({{{"corner", "left"}}, {{"floor", 2}}}),
                  "/course/segments/0", "a corner needs a floor of at least 4.5 after it"},
        BadCourse{"wall rising too little",
                  With({{{"wall", {{"height", 1}}}}, {{"wall", {{"height", 1.2}}}}}), "/course/segments/1",
                  "rises 0.2 above the wall before it"},
        BadCourse{
            "no finish", {{"segments", {{{"floor", 5}}}}}, "/course/segments", "the course has no finish"},
        BadCourse{"finish without victory run",
                  {{"segments", {{{"floor", 5}}, {{"finish", nlohmann::json::object()}}}}},
                  "/course/segments/1",
                  "the finish needs the victoryRun right after it"},
        BadCourse{"something after the victory run",
                  {{"segments",
                    {{{"finish", nlohmann::json::object()}},
                     {{"victoryRun", nlohmann::json::object()}},
                     {{"floor", 3}}}}},
                  "/course/segments/2",
                  "nothing may follow the victoryRun"},
        BadCourse{"no segments", {{"width", 4}}, "/course/segments", "missing"},
        BadCourse{"unknown course key",
                  {{"segments", End()}, {"colour", "#fff"}},
                  "/course/colour",
                  "unknown field 'colour'"},
        BadCourse{"spinner that does not turn", With({{{"spinner", {{"speed", 0}}}}}),
                  "/course/segments/0/spinner/speed", "a spinner turns"},
        BadCourse{"slider travelling too far", With({{{"slider", {{"travel", 9}}}}}),
                  "/course/segments/0/slider/travel", "expected a number from 0.2 to 4, got 9"},
        BadCourse{"podium colour that is not one",
                  {{"segments", End()}, {"look", {{"podium", {"#ff0000", "red"}}}}},
                  "/course/look/podium/1",
                  "expected [r, g, b]"},
        BadCourse{"unknown look key",
                  {{"segments", End()}, {"look", {{"platformWidth", 2}}}},
                  "/course/look/platformWidth",
                  "unknown field 'platformWidth'"},
        BadCourse{"not an object", nlohmann::json::array(), "/course", "expected a course object"}),
    [](const testing::TestParamInfo<BadCourse>& info) {
        // GoogleTest takes letters, digits and underscores in these names, so "two keys" becomes
        // two_keys. The cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char* c = info.param.label; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(CourseBuilder, CountsThePiecesEachHazardTakesAgainstThePickupsBeforeIt) {
    std::vector<ContentError> errors;
    // A stair pickup gives two pieces, so three bring 6 and eight bring 16. The eight just fit
    // their floor of 14: the first at 1, seven steps of 1.5 to 11.5, and 2.5 left clear. The
    // indices used below count every segment, pickups and gaps included.
    Course course = CourseBuilder::Read(With({{{"stairs", 3}},
                                              {{"floor", 8}},
                                              {{"wall", {{"height", 1.5}}}},
                                              {{"floor", 5}},
                                              {{"gap", 3}},
                                              {{"floor", 6}},
                                              {{"jumpPad", nlohmann::json::object()}},
                                              {{"gap", 4}},
                                              {{"floor", 6}},
                                              {{"stairs", 8}},
                                              {{"floor", 14}},
                                              {{"spinner", {{"length", 2}, {"height", 0.8}}}},
                                              {{"floor", 6}},
                                              {{"slider", {{"length", 0.5}, {"height", 0.8}}}},
                                              {{"floor", 6}}}),
                                        kFile, "/course", errors);
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    // The height alone takes five pieces, since 1.5 / 0.33 is about 4.5. The sixth is for the hop.
    EXPECT_EQ(CourseChecker::PiecesToPass(course.segments[2]), 6) << "1.5 up at 0.33 a piece, and the hop";
    EXPECT_EQ(CourseChecker::PiecesToPass(course.segments[4]), 14) << "3 across and the run-up";
    EXPECT_EQ(CourseChecker::PiecesToPass(course.segments[11]), 11) << "over the whole sweep of the bar";
    EXPECT_EQ(CourseChecker::PiecesToPass(course.segments[13]), 7) << "over the block wherever it is";
    // The count runs along the course. The wall uses up the first 6 pieces, so the gap at index 4
    // is unpaid. That leaves no debt: the next eight pickups count as a full 16, the spinner takes
    // 11, and the remaining 5 do not cover the slider's 7.
    std::vector<std::string> unpaid = CourseChecker::UnpaidObstacles(course);
    ASSERT_EQ(unpaid.size(), 2u) << "six pieces pay the wall, none are left for the gap; the pad flies the "
                                    "second; sixteen pay the spinner, five are left for the slider";
    // An entry starts with the segment's pointer and a colon. Cutting at the colon leaves the
    // wording after it free to change.
    EXPECT_EQ(unpaid[0].substr(0, unpaid[0].find(':')), "/course/segments/4");
    EXPECT_EQ(unpaid[1].substr(0, unpaid[1].find(':')), "/course/segments/13");
}

}  // namespace
}  // namespace plovane
