// The real content played headless: the test courses loaded through the content library into a live
// engine with physics and the event system, the start button clicked and the pointer held or let go
// the way a finger would. Shows that the tuning of gravity, steps and colliders makes walls climbable
// by holding, deadly when run into, and gaps deadly unless bridged; then the built-in player, which
// holds at walls and gaps while it has pieces, passes every map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/autopilot.h"
#include "content/content_library.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/random.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/object_pool.h"
#include "runner/player_manager.h"
#include "support/play_content.h"

namespace plovane {
namespace {

// The fixed time step of all frames here. Physics and input see the same sequence on a fast and a
// slow machine, and times in seconds are turned into frame counts with it.
constexpr float kFrame = 1.0f / 60.0f;
const Vec2 kHoldPoint{540, 1100};  // no UI covers the middle of the screen during a run

/// The game's content with the test courses, read and checked once for every test here.
ContentLibrary* GameContent() {
    // The static is filled by the first call and kept, so reading the content is paid for once. If
    // loading fails, null is kept as well and the failure is recorded in the test that came first.
    // EXPECT is used because the lambda returns a value, and the ASSERT macros work only in
    // functions returning void.
    static std::unique_ptr<ContentLibrary> library = [] {
        std::string error;
        auto loaded = ContentLibrary::Load(PlayContentDir(), &error);
        EXPECT_NE(loaded, nullptr) << error;
        return loaded;
    }();
    return library.get();
}

// One scene loaded into an engine of its own. Physics and events are attached to the engine, so it
// must be declared before them: members are built in this order and destroyed in reverse.
struct CoursePlay {
    ContentLibrary* library = GameContent();
    Engine engine;
    PhysicsWorld physics{engine};
    EventSystem events{engine};

    explicit CoursePlay(const std::string& scene) {
        // The level and the random numbers live outside the engine and would carry over from the
        // test before. The fixed values make the gift's draw repeatable and let the victory test
        // expect level 2 afterwards.
        LocalData::curLevel = 1;
        Random::Seed(7);
        if (!library) return;
        // The scenes must be registered and their source set before one can be loaded by name.
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library);
        engine.scenes().LoadScene(scene);
        Frames(2);  // the load, then the first enable
        EXPECT_EQ(engine.scenes().contentError(), "");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    /// Runs frames until `done` (false after `seconds` of frames).
    bool RunUntil(const std::function<bool()>& done, float seconds = 20) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last. A limit of 5 seconds means about 300 frames. The count is of
        // frames, not of game time, so it still ends while the game is paused.
        for (int i = 0; i < int(seconds / kFrame); ++i) {
            if (done()) return true;
            engine.Frame(kFrame);
        }
        return done();
    }
    Scene& scene() { return *engine.scenes().activeScene(); }
    // The first part of the path names a root of the scene and the rest is searched below it:
    // "SceneMap/Wall3" looks for Wall3 under SceneMap. A path without a slash is the root itself.
    // A miss is recorded as a failure and the first root returned, so the test goes on with a live
    // node.
    Node& Find(const std::string& path) {
        Node* root = scene().FindOrNull(path.substr(0, path.find('/')));
        Node* n = root && path.find('/') != std::string::npos
                      ? root->FindOrNull(path.substr(path.find('/') + 1))
                      : root;
        if (!n) ADD_FAILURE() << "no node " << path;
        return n ? *n : *scene().roots().front();
    }
    // Looked up on each call rather than stored, so the helpers follow whatever instance is
    // current.
    PlayerManager& player() { return *PlayerManager::instance.Resolve(); }
    GameManager& game() { return *GameManager::instance.Resolve(); }
    Vec3 feet() { return player().node().position(); }
    /// The start button clicked as the home screen's listener would get it.
    void PressStart() {
        Find("Canvas/GamePlay/StartBtn").GetComponent<Button>()->Click();
        // A fatal failure in a helper leaves the helper but not the test that called it.
        ASSERT_TRUE(game().gamePlay);
    }
    // The pointer stays down over the following frames until Release is called. A hold therefore
    // lasts as long as the frames run between the two.
    void Hold() { engine.input().InjectPress(kHoldPoint); }
    void Release() { engine.input().InjectRelease(kHoldPoint); }
};

/// Where a course piece begins and ends along z, and its top: from its box collider.
struct Extent {
    float front, back, top;
};
// Adds half the collider's size to its world centre without turning it. This is right for pieces
// along +z at scale 1; the corner test uses node positions instead.
Extent ExtentOf(Node& piece) {
    auto* box = piece.GetComponent<BoxCollider>();
    EXPECT_NE(box, nullptr) << piece.PathForMessages();
    Vec3 c = piece.TransformPoint(box->centre());
    Vec3 h = box->size() * 0.5f;
    return {c.z - h.z, c.z + h.z, c.y + h.y};
}

TEST(CoursePlay, HoldingInFrontOfAWallClimbsItAndTheRunGoesOn) {
    CoursePlay play("TestWall");
    Extent wall = ExtentOf(play.Find("SceneMap/Wall3"));
    play.PressStart();
    // The press comes 2.2 before the wall. It has to be early enough for the steps to rise above
    // the wall's face before the runner reaches it.
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().z >= wall.front - 2.2f; }));
    EXPECT_EQ(play.player().curStairNum, 8) << "four pickups, two pieces each";
    play.Hold();
    // The waits in these tests also stop when the run has ended. A death thus shows in the checks
    // that follow at once, not after the whole time limit.
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().y > wall.top + 0.1f || !play.game().gamePlay; }));
    play.Release();
    // lowestOnTop starts far above any real height, so the first sample over the wall replaces it.
    // atTheBack keeps the last height before the final 0.3 of the wall, by which time the landing
    // has settled.
    float lowestOnTop = 100, atTheBack = 0;
    ASSERT_TRUE(play.RunUntil([&] {
        Vec3 at = play.feet();
        if (at.z > wall.front && at.z < wall.back) lowestOnTop = std::min(lowestOnTop, at.y);
        if (at.z < wall.back - 0.3f) atTheBack = at.y;
        return at.z > wall.back + 2 || !play.game().gamePlay;
    }));
    EXPECT_TRUE(play.game().gamePlay);
    EXPECT_FALSE(play.game().gameOver);
    EXPECT_GT(lowestOnTop, wall.top - CourseWalker::kWallLip) << "a landing sinks in less than the safe lip";
    EXPECT_NEAR(atTheBack, wall.top, 0.02f) << "it landed on the top and ran along it";
    EXPECT_GT(play.player().curStairNum, 0) << "the climb left pieces over";
}

TEST(CoursePlay, LettingGoTooEarlyRunsIntoTheWallsSideAndEndsTheRun) {
    CoursePlay play("TestWall");
    Extent wall = ExtentOf(play.Find("SceneMap/Wall3"));
    play.PressStart();
    // The hold begins 4 before the wall but lasts just six frames, a tenth of a second. The steps
    // end well short of the wall, and the runner drops back towards the ground before it arrives.
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().z >= wall.front - 4; }));
    play.Hold();
    play.Frames(6);  // two steps
    play.Release();
    ASSERT_TRUE(play.RunUntil([&] { return !play.game().gamePlay; }, 5));
    EXPECT_TRUE(play.game().gameOver);
    EXPECT_LT(play.feet().z, wall.front) << "stopped at the side";
    // Clearly below the top as well as in front of it, which rules out an end on the upper edge.
    EXPECT_LT(play.feet().y, wall.top - 0.2f);
}

TEST(CoursePlay, AGapNotBridgedIsAFallIntoTheKillZone) {
    CoursePlay play("TestGap");
    Extent before = ExtentOf(play.Find("SceneMap/Floor2"));
    play.PressStart();
    ASSERT_TRUE(play.RunUntil([&] { return !play.game().gamePlay; }, 6));
    EXPECT_TRUE(play.game().gameOver);
    EXPECT_GT(play.feet().z, before.back) << "it ran off the edge";
    // The margin of 0.5 allows for the run ending on contact with the kill zone, at whatever depth
    // the frame has reached.
    EXPECT_LT(play.feet().y, -CourseWalker::kKillDepth + 0.5f) << "and fell to the kill zone";
}

TEST(CoursePlay, HoldingAcrossAGapBridgesItToTheFarFloor) {
    CoursePlay play("TestGap");
    Extent before = ExtentOf(play.Find("SceneMap/Floor2"));
    Extent after = ExtentOf(play.Find("SceneMap/Floor4"));
    play.PressStart();
    // Pressed half a unit before the edge, so that building starts while there is still floor
    // underfoot.
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().z >= before.back - 0.5f; }));
    play.Hold();
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().z >= after.front + 0.3f || !play.game().gamePlay; }));
    play.Release();
    // The bridge ends higher than the floor, so letting go is followed by a drop. The checks wait
    // for the feet to come down to within 0.01 of the floor's top.
    ASSERT_TRUE(
        play.RunUntil([&] { return play.feet().y <= after.top + 0.01f || !play.game().gamePlay; }, 3));
    EXPECT_TRUE(play.game().gamePlay);
    EXPECT_GT(play.feet().z, after.front);
    EXPECT_NEAR(play.feet().y, after.top, 0.05f);
}

TEST(CoursePlay, AFreshlyLaidStepIsGroundUntilItFalls) {
    CoursePlay play("TestGap");
    // Extent is used here for the empty space: it begins at the back of Floor2 and ends at the
    // front of Floor4. Its top has no meaning and is left at 0.
    Extent gap{ExtentOf(play.Find("SceneMap/Floor2")).back, ExtentOf(play.Find("SceneMap/Floor4")).front, 0};
    // Standing still over the gap (the run has not started), a step laid the way the build step lays it.
    Node& runner = play.player().node();
    runner.SetPosition({0, 1, (gap.front + gap.back) / 2});
    // The step is placed half a unit below the feet at y 1, so its centre is at 0.5. Its top then
    // lies near 0.95, which is where the feet come to rest.
    Node* step = ObjectPool::Instance().Spawn("Stair", runner.position() + Vec3{0, -0.5f, 0},
                                              runner.eulerAngles(), &play.Find("StairSpawn"));
    ASSERT_NE(step, nullptr);
    play.Frames(30);
    EXPECT_NEAR(play.feet().y, 0.95f, 0.02f) << "the step's top is just below where the feet were";
    step->GetComponent<RigidBody>()->SetKinematic(false);  // what the step does after standing 0.3 s
    play.Frames(20);
    // In 20 frames, a third of a second, the feet must drop by more than 0.95. A runner held by
    // anything other than the step would stay up.
    EXPECT_LT(play.feet().y, 0) << "the runner falls with it";
}

TEST(CoursePlay, AJumpPadThrowsTheRunnerOverAGapWithoutBuilding) {
    CoursePlay play("TestJumpPad");
    Extent far = ExtentOf(play.Find("SceneMap/Floor3"));
    play.PressStart();
    float highest = 0;
    // The pointer is not touched in this test, so the height can come only from the pad. Ending 4
    // past the far edge leaves room to land before the feet are compared with the ground.
    ASSERT_TRUE(play.RunUntil([&] {
        highest = std::max(highest, play.feet().y);
        return play.feet().z > far.front + 4 || !play.game().gamePlay;
    }));
    EXPECT_TRUE(play.game().gamePlay);
    EXPECT_GT(highest, 3.5f);
    EXPECT_NEAR(play.feet().y, 0, 0.02f);
}

TEST(CoursePlay, CornersTurnTheRunOntoTheLinesOfTheirCornerPoints) {
    CoursePlay play("TestCorners");
    Vec3 left = play.Find("SceneMap/Corner1").position();
    Vec3 right = play.Find("SceneMap/Corner3").position();
    play.PressStart();
    // Halfway along the floor after each turn: on the corner's line, running the new way.
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().x < left.x - 6 || !play.game().gamePlay; }));
    Vec3 forward = play.player().node().forward();
    EXPECT_NEAR(play.feet().z, left.z, 0.12f);
    EXPECT_NEAR(forward.x, -1, 1e-3f);
    ASSERT_TRUE(play.RunUntil([&] { return play.feet().z > right.z + 6 || !play.game().gamePlay; }));
    forward = play.player().node().forward();
    EXPECT_NEAR(play.feet().x, right.x, 0.12f);
    EXPECT_NEAR(forward.z, 1, 1e-3f);
    ASSERT_TRUE(play.RunUntil([&] { return play.game().gameVictory || !play.game().gamePlay; }));
    EXPECT_TRUE(play.game().gameVictory) << "it ran on to the finish line";
}

TEST(CoursePlay, ATipPausesTheRunUntilItsPanelIsTapped) {
    CoursePlay play("TestTip");
    Node& panel = play.Find("Canvas/Tip/TipStair");
    play.PressStart();
    ASSERT_TRUE(play.RunUntil([&] { return panel.activeSelf(); }, 5));
    // With the time scale at 0 the frames still run and input is still handled, and this is why a
    // tap can end the pause.
    EXPECT_EQ(play.engine.time().timeScale(), 0);
    float z = play.feet().z;
    play.Frames(30);
    EXPECT_FLOAT_EQ(play.feet().z, z) << "paused";
    // Press and release each get a frame of their own, so the event system sees the pointer go
    // down and then come up. Both in one frame might not count as a tap.
    play.engine.input().InjectPress({540, 960});
    play.Frames(1);
    play.engine.input().InjectRelease({540, 960});
    play.Frames(1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(play.engine.time().timeScale(), 1);
    play.Frames(10);
    EXPECT_GT(play.feet().z, z);
}

TEST(CoursePlay, AGiftIsTakenOnceAndGivesOneOfItsThreeEffects) {
    CoursePlay play("TestGift");
    // Taking the gift destroys its node, so a plain reference would dangle. The handle can be
    // asked whether the node still exists.
    Handle<Node> gift(&play.Find("SceneMap/Floor2/Gift0"));
    play.PressStart();
    ASSERT_TRUE(play.RunUntil([&] { return !gift.IsValid(); }, 3));
    play.Frames(1);
    // Each comparison counts as 0 or 1. A sum of 0 means that the gift did nothing, and 2 that it
    // gave pieces and a buff together.
    int effects =
        (play.player().giftBuff() == 2) + (play.player().giftBuff() == 0) + (play.player().curStairNum >= 10);
    EXPECT_EQ(effects, 1);
}

TEST(CoursePlay, ClimbingTheVictoryRunToTheEndOpensTheBox) {
    CoursePlay play("TestVictory");
    Node& box = play.Find("SceneMap/VictoryRun/Stage4/Box");
    play.PressStart();
    ASSERT_TRUE(play.RunUntil([&] { return play.game().gameVictory; }));
    EXPECT_EQ(play.player().curStairNum, 40);
    // Pressed only after the finish, so that all 40 pieces are still there for the climb. Two
    // frames let the press take effect before the time scale is read.
    play.Hold();
    play.Frames(2);
    EXPECT_EQ(play.engine.time().timeScale(), 2) << "building after the finish runs at double speed";
    ASSERT_TRUE(play.RunUntil([&] { return play.player().hasLandedOnVictory(); }, 10));
    play.Release();
    EXPECT_TRUE(play.player().endReward()) << "it reached the end box zone";
    EXPECT_FALSE(play.game().gamePlay);
    EXPECT_TRUE(box.GetComponent<Animator>()->GetBool("Open"));
    EXPECT_TRUE(box.FindOrNull("Effect")->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_EQ(play.engine.time().timeScale(), 1);
    // The constructor set the level to 1, so passing this run must raise it by exactly one.
    EXPECT_EQ(LocalData::curLevel, 2) << "the level was recorded as passed";
}

TEST(CoursePlay, RunningOntoTheFirstPlatformWithoutBuildingLeavesTheBoxShut) {
    CoursePlay play("TestVictory");
    Node& box = play.Find("SceneMap/VictoryRun/Stage4/Box");
    play.PressStart();
    // Nothing is held, so the runner simply goes on to Stage0, whose top is level with the ground.
    // Waiting for gameOver too keeps a death from looking like a timeout.
    ASSERT_TRUE(play.RunUntil([&] { return play.player().hasLandedOnVictory() || play.game().gameOver; }));
    EXPECT_FALSE(play.game().gameOver);
    EXPECT_FALSE(play.player().endReward());
    EXPECT_NEAR(play.feet().y, 0, 0.02f) << "the first platform is level with the run";
    // The panel comes some time after the landing, and the runner can move on in between. The last
    // check relies on that time having passed.
    ASSERT_TRUE(play.RunUntil([&] { return play.Find("Canvas/GameVictory").activeSelf(); }, 3));
    EXPECT_FALSE(box.GetComponent<Animator>()->GetBool("Open"));
    EXPECT_LT(play.feet().z, ExtentOf(play.Find("SceneMap/VictoryRun/Stage1/Platform")).front)
        << "the next platform's side stopped it while the panel was coming";
}

TEST(CoursePlay, FlyingCoinsPassUnderTheTipsAndPanels) {
    CoursePlay play("Map0");
    Node& canvas = play.Find("Canvas");
    Node& tip = play.Find("Canvas/Tip");
    play.PressStart();
    auto flights = [&] {
        // Collects child indices, because siblings are drawn in that order, later ones on top.
        // rfind with position 0 tests whether the name begins with the prefix.
        std::vector<int> at;
        for (int i = 0; i < canvas.childCount(); ++i)
            if (canvas.GetChildOrNull(i)->name().rfind("AddCoin", 0) == 0 &&
                canvas.GetChildOrNull(i)->activeSelf())
                at.push_back(i);
        return at;
    };
    ASSERT_TRUE(play.RunUntil([&] { return !flights().empty(); }, 5)) << "a coin was taken";
    for (int i : flights()) EXPECT_LT(i, tip.GetSiblingIndex()) << "drawn before the tips, so under them";
}

/// Where the tutorial's hazards end along z, in the order of its tips: the wall's front, the red
/// block's back, then the far side of each gap (the jump pad's gap last). A runner held until 0.3
/// past one of these is over it.
std::vector<float> TutorialHazardEnds(Scene& scene) {
    std::vector<Extent> grounds;
    std::vector<float> ends;
    for (auto& piece : scene.FindOrNull("SceneMap")->children()) {
        if (!piece->GetComponent<BoxCollider>()) continue;
        Extent e = ExtentOf(*piece);
        // The empty check takes just the first wall, as later ones have no tip. It relies on that
        // wall coming before the first obstacle among the map's children.
        if (piece->name().rfind("Wall", 0) == 0 && ends.empty()) ends.push_back(e.front);
        if (piece->name().rfind("Obstacle", 0) == 0) ends.push_back(e.back);
        // Walls and obstacles are kept with the floors. If they were left out, the ground they
        // cover would look like a gap in the search below.
        grounds.push_back(e);
    }
    std::sort(grounds.begin(), grounds.end(),
              [](const Extent& a, const Extent& b) { return a.front < b.front; });
    // A gap is where a piece starts more than 1 past the back of the one before it: from a back at
    // 8 to a front at 11 there are 3. The comparison with the neighbour makes sense only after the
    // sort by front.
    for (size_t i = 1; i < grounds.size(); ++i)
        if (grounds[i].front > grounds[i - 1].back + 1) ends.push_back(grounds[i].front);
    // Walls and blocks were added in the first pass and gaps in the second. Sorting brings them
    // into the order in which the runner meets them, so that ends[k] belongs to tip k.
    std::sort(ends.begin(), ends.end());
    return ends;
}

/// Map0 as a newcomer plays it: each tip tapped away, then after `delay` seconds the finger pressed and
/// held until the runner is over the hazard the tip explains, then lifted.
class FairTips : public testing::TestWithParam<float> {};

TEST_P(FairTips, APressThisLongAfterEachTipClosesStillClearsItsHazard) {
    const float delay = GetParam();
    CoursePlay play("Map0");
    std::vector<float> ends = TutorialHazardEnds(play.scene());
    ASSERT_EQ(ends.size(), 4u) << "the wall, the red block, the gap and the jump pad's gap";
    play.PressStart();
    // In the order in which the tips appear on the map, matching the ends one for one.
    const char* tips[] = {"TipStair", "TipObstacle", "TipJump", "TipJump2"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(tips[k]);
        Node& panel = play.Find(std::string("Canvas/Tip/") + tips[k]);
        ASSERT_TRUE(play.RunUntil([&] { return panel.activeSelf() || !play.game().gamePlay; }));
        ASSERT_TRUE(panel.activeSelf());
        play.engine.input().InjectPress({540, 960});
        play.Frames(1);
        play.engine.input().InjectRelease({540, 960});
        play.Frames(1);
        ASSERT_FALSE(panel.activeSelf()) << "the tap closed the tip";
        // Rounded rather than cut off, because the float division may come out just below a whole
        // number. The delays of 0.05, 0.5 and 1 second are 3, 30 and 60 frames.
        play.Frames(int(std::lround(delay / kFrame)));
        play.Hold();
        ASSERT_TRUE(play.RunUntil([&] { return play.feet().z > ends[k] + 0.3f || !play.game().gamePlay; }));
        play.Release();
        // Runs on to 3 past the hazard with the finger lifted, so a fall just behind it is still
        // charged to this tip and not to the next.
        ASSERT_TRUE(play.RunUntil([&] { return play.feet().z > ends[k] + 3 || !play.game().gamePlay; }));
        EXPECT_FALSE(play.game().gameOver) << "pressed " << delay << " s after the tip closed";
        // After a death no further tip can open, and the remaining rounds would just repeat the
        // failure.
        if (play.game().gameOver) return;
    }
    EXPECT_TRUE(play.RunUntil([&] { return play.game().gameVictory || !play.game().gamePlay; }, 30));
    EXPECT_TRUE(play.game().gameVictory);
}

INSTANTIATE_TEST_SUITE_P(CoursePlay, FairTips, testing::Values(0.05f, 0.5f, 1.0f),
                         [](const testing::TestParamInfo<float>& delay) {
                             // Hundredths of a second avoid the decimal point, which a test name
                             // may not contain: 0.05 gives After5cs and 1 gives After100cs.
                             return "After" + std::to_string(int(std::lround(delay.param * 100))) + "cs";
                         });

/// The course piece (a child of "SceneMap") under the point, for messages; "nothing" over a gap.
std::string PieceUnder(Scene& scene, Vec3 point) {
    Node* map = scene.FindOrNull("SceneMap");
    if (!map) return "nothing";
    for (auto& piece : map->children()) {
        auto* box = piece->GetComponent<BoxCollider>();
        if (!box) continue;
        // The point is brought into the piece's own space, so pieces laid after a corner work as
        // well. Height is left out: a runner in the air is still over its piece. Where pieces
        // overlap, the first child wins.
        Vec3 local = piece->InverseTransformPoint(point) - box->centre();
        Vec3 half = box->size() * 0.5f;
        if (std::abs(local.x) <= half.x && std::abs(local.z) <= half.z) return piece->name();
    }
    return "nothing";
}

/// How a run of the built-in player on one map ended.
struct PilotResult {
    bool passed = false, died = false;
    float seconds = 0;
    std::string where;  // the piece ahead when it died or stopped
};

/// Plays `scene` with the built-in player until it lands on a victory platform or the run ends.
PilotResult FlyAutopilot(const std::string& scene) {
    CoursePlay play(scene);
    Autopilot pilot(play.engine);
    PilotResult result;
    // The limit is 7200 frames, or 120 seconds of play, so a pilot that gets stuck ends the test
    // instead of hanging it.
    for (int frame = 0; frame < 120 * 60; ++frame) {
        // The pilot acts before the frame, so its press or release counts in that same frame.
        pilot.BeforeFrame();
        play.engine.Frame(kFrame);
        PlayerManager* player = PlayerManager::instance.Resolve();
        GameManager* game = GameManager::instance.Resolve();
        if (!player || !game) break;
        result.seconds = float(frame) * kFrame;
        Node& runner = player->node();
        // Looks half a unit ahead of the feet. A runner stopped against a wall is then reported
        // with the wall's name and not that of the floor it stands on.
        result.where = PieceUnder(play.scene(), runner.position() + runner.forward() * 0.5f);
        if (player->hasLandedOnVictory()) {
            result.passed = true;
            break;
        }
        if (game->gameOver) {
            result.died = true;
            break;
        }
    }
    return result;
}

class EveryMap : public testing::TestWithParam<int> {};

TEST_P(EveryMap, TheBuiltInPlayerPassesIt) {
    PilotResult r = FlyAutopilot("Map" + std::to_string(GetParam()));
    EXPECT_TRUE(r.passed) << (r.died ? "died" : "got stuck") << " at " << r.where << " after " << r.seconds
                          << " s";
    // Well below the 120 seconds at which the flight is given up, so a map that is passed but
    // takes too long fails here on its own.
    EXPECT_LT(r.seconds, 45) << "a level is a short run";
}

// The end of the range is not included, so this covers Map0 to Map75. A new map needs the upper
// number raised.
INSTANTIATE_TEST_SUITE_P(CoursePlay, EveryMap, testing::Range(0, 76),
                         [](const testing::TestParamInfo<int>& map) {
                             return "Map" + std::to_string(map.param);
                         });

}  // namespace
}  // namespace plovane
