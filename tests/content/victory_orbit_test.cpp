// The camera on real maps, the built-in player playing. Through the run, the finish line and the
// victory run, the runner stays in the middle 70 % of the screen with no drawn solid between it and
// the camera; through the orbit the dancing runner stands whole in the middle third. And the victory
// orbit runs on through every angle it passes (from the victory placement in front round one side to
// behind, out to 80 degrees on the other side and back to 80 degrees on the first), and at each
// sampled angle the sight lines from the camera to the dancing character's hips, chest and head cross
// no drawn solid of the course or its world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/autopilot.h"
#include "content/content_library.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/player_manager.h"

namespace plovane {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBodyHeights[] = {0.6f, 0.9f, 1.25f};  // hips, chest, head; above the feet
// From the landing (yaw 197.5) round to 80 (324 steps; 347 from yaw 180), then back to -80 (214), then out
// again past 0, each step every other frame.
constexpr int kOrbitFrames = 2 * (347 + 214 + 120);

ContentLibrary* GameContent() {
    static std::unique_ptr<ContentLibrary> library = [] {
        std::string error;
        auto loaded = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
        EXPECT_NE(loaded, nullptr) << error;
        return loaded;
    }();
    return library.get();
}

/// True when the segment from `from` to `to` passes through the solid drawn by `mesh` (its box; the
/// round shapes fill less of it).
bool Crosses(const MeshRenderer& mesh, Vec3 from, Vec3 to) {
    const Node& node = mesh.node();
    Vec3 a = node.InverseTransformPoint(from) - mesh.centre(),
         b = node.InverseTransformPoint(to) - mesh.centre();
    const float size[3] = {mesh.size().x, mesh.size().y, mesh.size().z};
    const float start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        float half = std::abs(size[axis]) / 2, d = end[axis] - start[axis];
        if (std::abs(d) < 1e-9f) {
            if (std::abs(start[axis]) > half) return false;
            continue;
        }
        float t0 = (-half - start[axis]) / d, t1 = (half - start[axis]) / d;
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
        if (enter > leave) return false;
    }
    return true;
}

/// The drawn solids of `node`'s subtree; without `pickups`, none of the coins, stair pickups and gifts
/// (small, and gone once taken).
void CollectSolids(Node& node, std::vector<const MeshRenderer*>& out, bool pickups = true) {
    if (!node.activeSelf()) return;
    if (!pickups && (node.CompareTag("Coin") || node.CompareTag("Stair") || node.CompareTag("Gift"))) return;
    if (auto* mesh = node.GetComponent<MeshRenderer>(); mesh && mesh->enabled() && mesh->color().a > 0)
        out.push_back(mesh);
    for (auto& child : node.children()) CollectSolids(*child, out, pickups);
}

/// A map of the game's content in a fresh engine with physics and the pointer, ready to play.
struct MapPlay {
    Engine engine;  // a fresh world: prefs in memory, default screen, the game's statics cleared
    PhysicsWorld physics{engine};
    EventSystem events{engine};
    explicit MapPlay(const std::string& scene) {
        LocalData::curLevel = 1;
        Random::Seed(7);
        ContentLibrary* library = GameContent();
        if (!library) return;
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library);
        engine.scenes().LoadScene(scene);
    }
    std::vector<const MeshRenderer*> Solids(bool pickups = true) {
        std::vector<const MeshRenderer*> solids;
        Scene& scene = *engine.scenes().activeScene();
        for (const char* root : {"SceneMap", "World"})
            if (Node* n = scene.FindOrNull(root)) CollectSolids(*n, solids, pickups);
        return solids;
    }
};

/// `world` on the screen of the main camera, as fractions from the bottom-left; far off when behind it.
Vec2 OnScreen(Vec3 world) {
    Camera* camera = Camera::MainOrNull();
    if (!camera || camera->WorldToViewPoint(world).z < camera->nearClip()) return {-1, -1};
    Vec2 s = camera->WorldToScreenPoint(world), size = camera->screenSize();
    return {s.x / size.x, s.y / size.y};
}
bool Within(Vec2 p, float low, float high) {
    return p.x >= low && p.x <= high && p.y >= low && p.y <= high;
}
std::string Where(Vec2 p) {
    return "(" + std::to_string(p.x).substr(0, 5) + ", " + std::to_string(p.y).substr(0, 5) + ")";
}

constexpr float kFeet = 0.05f, kMiddle = 0.7f, kHead = 1.35f;  // above the runner's feet

class CameraView : public testing::TestWithParam<const char*> {};

TEST_P(CameraView, KeepsTheRunnerInTheMiddleAndInSightFromTheStartThroughTheOrbit) {
    MapPlay play(GetParam());
    Autopilot pilot(play.engine);
    std::vector<const MeshRenderer*> solids;
    std::vector<std::string> faults;  // the first few
    int looks = 0, orbitLooks = 0;
    bool hiddenBefore = false;  // at the last look
    auto note = [&](int frame, const std::string& what) {
        if (faults.size() < 10)
            faults.push_back(std::to_string(float(frame) * kFrame).substr(0, 6) + " s: " + what);
    };
    constexpr int kPanelFrames = 125;           // from the landing to the victory panel, 2 s and a bit
    constexpr int kOrbitFrames = 2 * 347 + 60;  // then round to the orbit's widest angle and on
    int landedAt = -1;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        PlayerManager* player = PlayerManager::instance.Resolve();
        if (landedAt < 0 && player && player->hasLandedOnVictory()) landedAt = frame;
        if (landedAt >= 0 && frame - landedAt > kPanelFrames + kOrbitFrames) break;
        if (landedAt < 0) pilot.BeforeFrame();  // after the landing it presses nothing more
        play.engine.Frame(kFrame);
        player = PlayerManager::instance.Resolve();
        GameManager* game = GameManager::instance.Resolve();
        ASSERT_TRUE(player && game);
        ASSERT_FALSE(game->gameOver) << "the built-in player failed at " << frame;
        if (frame % 5 || (!game->gamePlay && !game->gameVictory)) continue;  // every 5th frame of the run
        solids = play.Solids(false);  // as they are now: pickups go as they are taken
        const Vec3 feet = player->node().position(), up{0, 1, 0};
        if (landedAt < 0 || frame - landedAt <= kPanelFrames) {
            ++looks;
            Vec2 middle = OnScreen(feet + up * kMiddle);
            if (!Within(middle, 0.15f, 0.85f)) note(frame, "the runner at " + Where(middle));
            // Hidden at two looks in a row: longer than a banner or a sill takes to pass the sight line.
            const Vec3 eye = Camera::MainOrNull()->node().position();
            const MeshRenderer* cover = nullptr;
            for (const MeshRenderer* solid : solids)
                if (Crosses(*solid, eye, feet + up * kMiddle)) cover = solid;
            if (cover && hiddenBefore) note(frame, "hidden by " + cover->node().PathForMessages());
            hiddenBefore = cover != nullptr;
        } else {
            ++orbitLooks;
            Vec2 low = OnScreen(feet + up * kFeet), high = OnScreen(feet + up * kHead);
            if (!Within(low, 1 / 3.0f, 2 / 3.0f) || !Within(high, 1 / 3.0f, 2 / 3.0f))
                note(frame, "the dance from " + Where(low) + " to " + Where(high));
        }
    }
    ASSERT_GE(landedAt, 0) << "the built-in player did not land";
    EXPECT_GT(looks, 100);
    EXPECT_GT(orbitLooks, 100);
    std::string list;
    for (auto& f : faults) list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << list;
}

// Straight (Map1), corners and jump pads (Map12), spinning and sliding hazards (Map23), all of
// them (Map41, Map75), the tutorial.
INSTANTIATE_TEST_SUITE_P(CoursePlay, CameraView,
                         testing::Values("Map0", "Map1", "Map12", "Map23", "Map41", "Map62", "Map75"),
                         [](const testing::TestParamInfo<const char*>& map) {
                             return std::string(map.param);
                         });

class VictoryOrbit : public testing::TestWithParam<const char*> {};

TEST_P(VictoryOrbit, SeesTheDancingCharacterClearAtEveryAngle) {
    ASSERT_NE(GameContent(), nullptr);
    MapPlay play(GetParam());
    Engine& engine = play.engine;
    Autopilot pilot(engine);
    for (int frame = 0; frame < 90 * 60; ++frame) {
        PlayerManager* player = PlayerManager::instance.Resolve();
        if (player && player->hasLandedOnVictory()) break;
        pilot.BeforeFrame();
        engine.Frame(kFrame);
    }
    PlayerManager* player = PlayerManager::instance.Resolve();
    ASSERT_TRUE(player && player->hasLandedOnVictory()) << "the built-in player did not land";

    std::vector<const MeshRenderer*> solids = play.Solids();
    ASSERT_GT(solids.size(), 20u);
    Node& runner = player->node();
    Node* camera = runner.FindOrNull("MainCamera");
    ASSERT_NE(camera, nullptr);

    std::set<std::string> blocked;  // "the solid's path at yaw Y", once per solid and yaw
    bool outToOneSide = false, backToTheOther = false;
    for (int frame = 0; frame < kOrbitFrames; ++frame) {
        engine.Frame(kFrame);  // no finger: the dance goes on under the victory panel
        if (frame % 6) continue;
        float yaw = camera->localEulerAngles().y;
        if (yaw > 180) yaw -= 360;
        outToOneSide = outToOneSide || yaw > 79;
        backToTheOther = backToTheOther || (outToOneSide && yaw < -79);
        Vec3 eye = camera->position();
        for (float height : kBodyHeights) {
            Vec3 body = runner.position() + Vec3{0, height, 0};
            for (const MeshRenderer* solid : solids)
                if (Crosses(*solid, eye, body))
                    blocked.insert(solid->node().PathForMessages() + " at yaw " + std::to_string(int(yaw)) +
                                   " before " + std::to_string(height));
        }
    }
    EXPECT_TRUE(backToTheOther) << "the orbit swung out to one side and back to the other";
    std::string list;
    for (auto& b : blocked) list += "\n  " + b;
    EXPECT_TRUE(blocked.empty()) << blocked.size() << " sight lines blocked:" << list;
}

// With and without the end box, three to seven platforms, straight and turned runs, several worlds.
INSTANTIATE_TEST_SUITE_P(CoursePlay, VictoryOrbit, testing::Values("Map0", "Map3", "Map5", "Map15", "Map53"),
                         [](const testing::TestParamInfo<const char*>& map) {
                             return std::string(map.param);
                         });

}  // namespace
}  // namespace plovane
