// The victory orbit seen through its camera on real maps: the built-in player plays the map until it
// lands on the victory run, then the orbit runs on through every angle it passes (from the victory
// placement in front round one side to behind, out to 80 degrees on the other side and back to 80
// degrees on the first), and at each sampled angle the sight lines from the camera to the dancing
// character's hips, chest and head cross no drawn solid of the course or its world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/autopilot.h"
#include "content/content_library.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "progress/local_data.h"
#include "runner/player_manager.h"

namespace plovane {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kBodyHeights[] = {0.6f, 0.9f, 1.25f};  // hips, chest, head; above the feet
// From the landing (yaw 180) round to 80 (347 steps), then back to -80 (214), then out again past 0,
// each step every other frame.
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

void CollectSolids(Node& node, std::vector<const MeshRenderer*>& out) {
    if (!node.activeSelf()) return;
    if (auto* mesh = node.GetComponent<MeshRenderer>(); mesh && mesh->enabled() && mesh->color().a > 0)
        out.push_back(mesh);
    for (auto& child : node.children()) CollectSolids(*child, out);
}

class VictoryOrbit : public testing::TestWithParam<const char*> {};

TEST_P(VictoryOrbit, SeesTheDancingCharacterClearAtEveryAngle) {
    ContentLibrary* library = GameContent();
    ASSERT_NE(library, nullptr);
    Engine engine;  // a fresh world: prefs in memory, default screen, the game's statics cleared
    LocalData::curLevel = 1;
    Random::Seed(7);
    PhysicsWorld physics{engine};
    EventSystem events{engine};
    library->RegisterScenes(engine.scenes());
    engine.scenes().SetSource(library);
    engine.scenes().LoadScene(GetParam());
    Autopilot pilot(engine);
    for (int frame = 0; frame < 90 * 60; ++frame) {
        PlayerManager* player = PlayerManager::instance.Resolve();
        if (player && player->hasLandedOnVictory()) break;
        pilot.BeforeFrame();
        engine.Frame(kFrame);
    }
    PlayerManager* player = PlayerManager::instance.Resolve();
    ASSERT_TRUE(player && player->hasLandedOnVictory()) << "the built-in player did not land";

    Scene& scene = *engine.scenes().activeScene();
    std::vector<const MeshRenderer*> solids;
    for (const char* root : {"SceneMap", "World"})
        if (Node* n = scene.FindOrNull(root)) CollectSolids(*n, solids);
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
