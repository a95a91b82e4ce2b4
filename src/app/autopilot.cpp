#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ad_overlay.h"
#include "platform/box_collider.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui_rect.h"
#include "progress/game_manager.h"

namespace plovane {

namespace {
constexpr float kWallMargin = 0.12f;       // a top this far above the feet is a wall to climb
constexpr float kLookAhead = 2.2f;         // units along the run
constexpr float kGapLookAhead = 1.4f;
constexpr double kEndPanelWaitSeconds = 2.6;  // let the payout count up, or the restart unlock
constexpr int kFramesBetweenTaps = 6;
constexpr double kPanelRetapSeconds = 5;  // an end panel's button is pressed again only if nothing happened

bool Active(Node* n) { return n && n->activeInHierarchy(); }

Node* ActiveButtonIn(Node* root) {
    if (!Active(root)) return nullptr;
    if (auto* b = root->GetComponent<Button>(); b && b->isActiveAndEnabled() && b->IsInteractable()) return root;
    for (auto& c : root->children())
        if (Node* found = ActiveButtonIn(c.get())) return found;
    return nullptr;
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

bool Autopilot::Tap(Node* button) {
    if (!button) return false;
    auto* rect = button->GetComponent<UiRect>();
    if (!rect) return false;
    if (engine_.time().frameCount() - lastTapFrame_ < kFramesBetweenTaps) return true;
    Vec2 at = rect->WorldRect().center();
    if (holding_) {
        engine_.input().InjectRelease(holdPoint_);
        holding_ = false;
    }
    engine_.input().InjectPress(at);
    releaseAt_ = at;
    lastTapFrame_ = engine_.time().frameCount();
    return true;
}

int Autopilot::BackpackPieces(Node& player) const {
    int pieces = 0;
    for (const char* column : {"Knapsack1", "Knapsack2", "Knapsack3"})
        if (Node* c = player.FindInSubtreeOrNull(column)) pieces += c->childCount();
    return pieces;
}

std::optional<float> Autopilot::GroundAt(Scene& scene, Vec3 point) const {
    Node* map = scene.FindOrNull("SceneMap");
    if (!map) return std::nullopt;
    std::optional<float> best;
    auto visit = [&](auto& self, Node& n) -> void {
        if (!n.activeSelf()) return;
        if (auto* box = n.GetComponent<BoxCollider>(); box && !box->isTrigger() && IsSolidCourse(n)) {
            Vec3 c = box->centre(), h = box->size() * 0.5f;
            float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, top = -1e9f;
            for (int i = 0; i < 8; ++i) {
                Vec3 corner = n.TransformPoint({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y),
                                                c.z + (i & 4 ? h.z : -h.z)});
                minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
                minZ = std::min(minZ, corner.z), maxZ = std::max(maxZ, corner.z);
                top = std::max(top, corner.y);
            }
            if (point.x >= minX && point.x <= maxX && point.z >= minZ && point.z <= maxZ)
                if (!best || top > *best) best = top;
        }
        for (auto& child : n.children()) self(self, *child);
    };
    visit(visit, *map);
    return best;
}

bool Autopilot::WantsToBuild(Scene& scene, Node& player) const {
    const Vec3 at = player.position();
    Vec3 forward = player.forward();
    forward.y = 0;
    forward = forward.Normalized();
    for (float d = 0.3f; d <= kLookAhead; d += 0.3f) {
        std::optional<float> ground = GroundAt(scene, at + forward * d);
        if (ground && *ground > at.y + kWallMargin) return true;  // a wall or a higher platform
        if (!ground && d <= kGapLookAhead) return true;            // a gap: bridge it
    }
    return false;
}

void Autopilot::BeforeFrame() {
    if (releaseAt_) {
        engine_.input().InjectRelease(*releaseAt_);
        releaseAt_.reset();
        return;
    }
    // An advertisement covers the game: watch it to the end, then close it like a finger would.
    if (AdOverlay::isShowing()) {
        if (AdOverlay::closeButtonShown() && !AdOverlay::autoClose()) AdOverlay::Close();
        return;
    }
    Scene* scene = engine_.scenes().activeScene();
    if (!scene) return;
    Node* canvas = scene->FindOrNull("Canvas");
    if (!canvas) return;  // the loading scene: nothing to press
    const double now = engine_.time().unscaledTime();

    // Panels first: a tip, the end panels, the home screen's start button.
    if (Node* tip = canvas->FindOrNull("Tip"))
        for (auto& panel : tip->children())
            if (Active(panel.get()) && Tap(ActiveButtonIn(panel.get()))) return;

    for (const char* name : {"GameVictory", "GameOver"}) {
        Node* panel = canvas->FindOrNull(name);
        if (!Active(panel)) continue;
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
            button = Active(panel->FindOrNull("Btn/NextBtn/NoButton")) ? panel->FindOrNull("Btn/NextBtn/NoButton")
                                                                        : panel->FindOrNull("Btn/NextBtn/GiftButton");
        } else {
            // Every other failure is skipped through a rewarded advertisement when one is ready.
            Node* skip = panel->FindOrNull("Button/SkipBtn");
            auto* skipButton = skip ? skip->GetComponent<Button>() : nullptr;
            bool canSkip = skipButton && skipButton->isActiveAndEnabled() && skipButton->IsInteractable();
            button = canSkip && failures_ % 2 == 1 ? skip : panel->FindOrNull("Button/RestartBtn");
        }
        Tap(button);
        return;
    }
    panelSeen_.clear();

    if (Node* start = canvas->FindOrNull("GamePlay/StartBtn"); Active(start)) {
        Tap(start);
        return;
    }

    // The run: hold while the course ahead asks for steps and the backpack has pieces.
    Node* player = scene->FindOrNull("Player");
    GameManager* game = GameManager::instance.Resolve();
    bool running = player && game && game->gamePlay;
    bool build = running && BackpackPieces(*player) > 0 && (game->gameVictory || WantsToBuild(*scene, *player));
    if (build && !holding_) {
        holdPoint_ = HoldPoint();
        engine_.input().InjectPress(holdPoint_);
        holding_ = true;
    } else if (!build && holding_) {
        engine_.input().InjectRelease(holdPoint_);
        holding_ = false;
    }
}

}  // namespace plovane
