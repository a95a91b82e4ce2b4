#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/pointer_tapper.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "runner/object_rotate.h"
#include "runner/object_slide.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
constexpr float kWallMargin = 0.12f;  // a top this far above the feet is a wall to climb
constexpr float kLookAhead = 2.2f;    // units along the run
constexpr float kGapLookAhead = 1.4f;
// Over a turning or sliding hazard the runner keeps this far above its top: coming down onto a bar that
// swings under it is death, and a new step takes a moment to stop a fall.
constexpr float kSweepClearance = 0.5f;
constexpr float kSweepBehind = 0.45f;         // the runner's body is still over a sweep it has just left
constexpr double kEndPanelWaitSeconds = 2.6;  // let the payout count up, or the restart unlock
constexpr double kPanelRetapSeconds = 5;  // an end panel's button is pressed again only if nothing happened

// The root called `name`, else the first node of that name anywhere. The roots come first because a
// search through every subtree walks the laid stairs, the parked pieces and the player's models each
// frame; the game's roots carry names that nothing below another root repeats.
Node* RootOrFind(Scene& scene, std::string_view name) {
    for (auto& root : scene.roots())
        if (root->name() == name) return root.get();
    return scene.FindOrNull(name);
}

bool IsSolidCourse(const Node& n) {
    return n.CompareTag("Floor") || n.CompareTag("Obstacle") || n.CompareTag("Victory") ||
           n.CompareTag("VictoryEnd") || n.CompareTag("JumpBed") || n.CompareTag("Untagged");
}
}  // namespace

Vec2 Autopilot::HoldPoint() const {
    Vec2 screen = Canvas::screenSize();
    EventSystem* events = EventSystem::GetOrNull();
    for (float fy : {0.4f, 0.55f, 0.3f, 0.65f, 0.2f})
        for (float fx : {0.5f, 0.3f, 0.7f}) {
            Vec2 p{screen.x * fx, screen.y * fy};
            if (!events || !events->RaycastOrNull(p)) return p;
        }
    return {screen.x * 0.5f, screen.y * 0.4f};
}

void Autopilot::LiftFinger() {
    if (!holding_) return;
    engine_.input().InjectRelease(holdPoint_);
    holding_ = false;
}

bool Autopilot::Tap(Node* button) {
    if (!button || !button->GetComponent<UiRect>()) return false;
    LiftFinger();  // a tap lifts the finger that was building
    return tapper_.Tap(button);
}

int Autopilot::BackpackPieces(Node& player) const {
    int pieces = 0;
    for (const char* column : {"Knapsack1", "Knapsack2", "Knapsack3"}) {
        // Where the rig keeps its columns; a search of the player's models only if it is not there.
        Node* backpack = player.FindOrNull("Knapsack/Backpack");
        Node* c = backpack ? backpack->FindOrNull(column) : nullptr;
        if (!c) c = player.FindInSubtreeOrNull(column);
        if (c) pieces += c->childCount();
    }
    return pieces;
}

const std::vector<Autopilot::Ground>& Autopilot::GroundOf(Scene& scene) {
    // The solid course stands still or moves in place (a turning bar, a sliding block: those count
    // with all the ground they sweep), so its footprints are read once per scene (a reload of the same
    // map has the same course; a scene's address may be reused, its name says which course it is).
    if (groundScene_ == scene.name()) return ground_;
    groundScene_ = scene.name();
    ground_.clear();
    Node* map = scene.FindOrNull("SceneMap");
    if (!map) return ground_;
    auto visit = [&](auto& self, Node& n) -> void {
        if (!n.activeSelf()) return;
        if (auto* box = n.GetComponent<BoxCollider>(); box && !box->isTrigger() && IsSolidCourse(n)) {
            Vec3 c = box->centre(), h = box->size() * 0.5f;
            Ground g{1e9f, -1e9f, 1e9f, -1e9f, -1e9f};
            for (int i = 0; i < 8; ++i) {
                Vec3 corner = n.TransformPoint(
                    {c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
                g.minX = std::min(g.minX, corner.x), g.maxX = std::max(g.maxX, corner.x);
                g.minZ = std::min(g.minZ, corner.z), g.maxZ = std::max(g.maxZ, corner.z);
                g.top = std::max(g.top, corner.y);
            }
            g.sweeps = _sweep(n, g);
            ground_.push_back(g);
        }
        for (auto& child : n.children()) self(self, *child);
    };
    visit(visit, *map);
    return ground_;
}

bool Autopilot::_sweep(const Node& n, Ground& g) {
    const Vec3 at = n.position();
    bool moves = false;
    if (n.GetComponent<ObjectRotate>()) {
        // Any turn: the square around the pivot that holds every corner at every angle.
        float reach = 0;
        for (float x : {g.minX, g.maxX})
            for (float z : {g.minZ, g.maxZ}) reach = std::max(reach, std::hypot(x - at.x, z - at.z));
        g = {at.x - reach, at.x + reach, at.z - reach, at.z + reach, g.top};
        moves = true;
    }
    if (auto* slide = n.GetComponent<ObjectSlide>()) {
        Vec3 step = slide->axis.Normalized();
        if (const Node* parent = n.parent())
            step =
                parent->TransformPoint(n.localPosition() + step) - parent->TransformPoint(n.localPosition());
        const Ground here = g;
        for (float along : {-slide->distance - slide->offset(), slide->distance - slide->offset()}) {
            g.minX = std::min(g.minX, here.minX + step.x * along);
            g.maxX = std::max(g.maxX, here.maxX + step.x * along);
            g.minZ = std::min(g.minZ, here.minZ + step.z * along);
            g.maxZ = std::max(g.maxZ, here.maxZ + step.z * along);
        }
        moves = true;
    }
    return moves;
}

std::optional<float> Autopilot::GroundAt(Scene& scene, Vec3 point) {
    std::optional<float> best;
    for (const Ground& g : GroundOf(scene))
        if (point.x >= g.minX && point.x <= g.maxX && point.z >= g.minZ && point.z <= g.maxZ)
            if (!best || g.top > *best) best = g.top;
    return best;
}

bool Autopilot::WantsToBuild(Scene& scene, Node& player) {
    const Vec3 at = player.position();
    Vec3 forward = player.forward();
    forward.y = 0;
    forward = forward.Normalized();
    for (float d = 0.3f; d <= kLookAhead; d += 0.3f) {
        std::optional<float> ground = GroundAt(scene, at + forward * d);
        if (ground && *ground > at.y + kWallMargin) return true;  // a wall or a higher platform
        if (!ground && d <= kGapLookAhead) return true;           // a gap: bridge it
    }
    for (const Ground& g : GroundOf(scene)) {
        if (!g.sweeps || at.y > g.top + kSweepClearance) continue;
        for (float d = -kSweepBehind; d <= kLookAhead; d += 0.15f) {
            Vec3 p = at + forward * d;
            if (p.x >= g.minX && p.x <= g.maxX && p.z >= g.minZ && p.z <= g.maxZ) return true;
        }
    }
    return false;
}

void Autopilot::BeforeFrame() {
    if (tapper_.ReleasePending()) return;
    // An advertisement covers the game: watch it to the end, then close it like a finger would.
    if (AdOverlay::isShowing()) {
        if (AdOverlay::closeButtonShown() && !AdOverlay::autoClose()) AdOverlay::Close();
        return;
    }
    Scene* scene = engine_.scenes().activeScene();
    if (!scene) return;
    Node* canvas = RootOrFind(*scene, "Canvas");
    if (!canvas) return;  // the loading scene: nothing to press
    const double now = engine_.time().unscaledTime();

    // Panels first: a tip, the end panels, the home screen's start button.
    if (Node* tip = canvas->FindOrNull("Tip"))
        for (auto& panel : tip->children())
            if (IsActiveNode(panel.get()) && Tap(ActiveButtonIn(panel.get()))) return;

    if (PlayRewardRoom(*canvas, now)) return;
    if (PlaySkinShop(*scene, *canvas, now)) return;

    for (const char* name : {"GameVictory", "GameOver"}) {
        Node* panel = canvas->FindOrNull(name);
        if (!IsActiveNode(panel)) continue;
        if (panelSeen_ != name) {
            panelSeen_ = name;
            panelSince_ = now;
            if (std::string(name) == "GameOver") ++failures_;
        }
        if (now - panelSince_ < kEndPanelWaitSeconds) return;
        if (now - lastPanelTap_ < kPanelRetapSeconds) return;  // one press; the way on takes its time
        lastPanelTap_ = now;
        Node* button = nullptr;
        if (std::string(name) == "GameVictory") {
            button = IsActiveNode(panel->FindOrNull("Btn/NextBtn/NoButton"))
                         ? panel->FindOrNull("Btn/NextBtn/NoButton")
                         : panel->FindOrNull("Btn/NextBtn/GiftButton");
        } else {
            // Every other failure is skipped through a rewarded advertisement when one is ready.
            Node* skip = ActiveButtonIn(panel->FindOrNull("Button/SkipBtn"));
            button = skip && failures_ % 2 == 1 ? skip : panel->FindOrNull("Button/RestartBtn");
        }
        Tap(button);
        return;
    }
    panelSeen_.clear();

    if (Node* start = canvas->FindOrNull("GamePlay/StartBtn"); IsActiveNode(start)) {
        Tap(start);
        return;
    }

    // The run: hold while the course ahead asks for steps and the backpack has pieces.
    Node* player = RootOrFind(*scene, "Player");
    GameManager* game = GameManager::instance.Resolve();
    bool running = player && game && game->gamePlay;
    bool build =
        _late(running && BackpackPieces(*player) > 0 && (game->gameVictory || WantsToBuild(*scene, *player)));
    if (build && !holding_) {
        holdPoint_ = HoldPoint();
        engine_.input().InjectPress(holdPoint_);
        holding_ = true;
    } else if (!build && holding_) {
        engine_.input().InjectRelease(holdPoint_);
        holding_ = false;
    }
}

bool Autopilot::_late(bool wish) {
    if (lateFrames_ <= 0) return wish;
    const int64_t frame = engine_.time().frameCount();
    if (wish != wish_) {
        wish_ = wish;
        const int least = lateFrames_ / 2;
        actAt_ = frame + least + int(late_() % uint32_t(lateFrames_ - least + 1));
    }
    if (frame >= actAt_) acting_ = wish_;
    return acting_;
}

}  // namespace plovane
