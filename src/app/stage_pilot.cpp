#include "app/stage_pilot.h"

#include "platform/ad_overlay.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui_rect.h"

namespace plovane {

namespace {
constexpr int kFramesBetweenTaps = 6;
constexpr double kPanelSettleSeconds = 1.2;  // the failure panel's buttons appear and unlock

bool Active(Node* n) {
    return n && n->activeInHierarchy();
}

Node* ActiveButtonIn(Node* root) {
    if (!Active(root)) return nullptr;
    if (auto* b = root->GetComponent<Button>(); b && b->isActiveAndEnabled() && b->IsInteractable())
        return root;
    for (auto& c : root->children())
        if (Node* found = ActiveButtonIn(c.get())) return found;
    return nullptr;
}
}  // namespace

bool StagePilot::IsStage(const std::string& name) {
    return name == "settings" || name == "failure" || name == "rewarded-ad";
}

bool StagePilot::Tap(Node* button) {
    auto* rect = button ? button->GetComponent<UiRect>() : nullptr;
    if (!rect) return false;
    if (engine_.time().frameCount() - lastTapFrame_ < kFramesBetweenTaps) return true;
    Vec2 at = rect->WorldRect().center();
    engine_.input().InjectPress(at);
    releaseAt_ = at;
    lastTapFrame_ = engine_.time().frameCount();
    return true;
}

void StagePilot::BeforeFrame() {
    if (releaseAt_) {
        engine_.input().InjectRelease(*releaseAt_);
        releaseAt_.reset();
        return;
    }
    if (done_) return;
    Scene* scene = engine_.scenes().activeScene();
    Node* canvas = scene ? scene->FindOrNull("Canvas") : nullptr;
    if (!canvas) return;  // the loading scene
    const double now = engine_.time().unscaledTime();

    if (stage_ == "settings") {
        if (Active(canvas->FindOrNull("Settings"))) {
            done_ = true;
        } else if (Active(canvas->FindOrNull("GamePlay/StartBtn"))) {
            Tap(canvas->FindOrNull("GamePlay/SettingBtn"));
        }
        return;
    }

    // "failure" and "rewarded-ad": start, close the tips, never build.
    if (Node* fail = canvas->FindOrNull("GameOver"); Active(fail)) {
        if (stage_ == "failure") {
            done_ = true;
            return;
        }
        if (AdOverlay::isShowing()) {
            done_ = true;
            return;
        }
        if (failedAt_ < 0) failedAt_ = now;
        if (now - failedAt_ >= kPanelSettleSeconds) Tap(ActiveButtonIn(fail->FindOrNull("Button/SkipBtn")));
        return;
    }
    if (Node* tip = canvas->FindOrNull("Tip"))
        for (auto& panel : tip->children())
            if (Active(panel.get()) && Tap(ActiveButtonIn(panel.get()))) return;
    if (Node* start = canvas->FindOrNull("GamePlay/StartBtn"); Active(start)) Tap(start);
}

}  // namespace plovane
