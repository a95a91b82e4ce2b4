/*
 * Steers the game to one named screen, a small step per frame, then falls quiet. BeforeFrame reads
 * the node tree under the active scene's Canvas and picks a branch by the stage name; the shop and
 * tip stages have their own helpers, and the tip and orbit stages leave the playing to the
 * autopilot until their moment. Apart from a few times and the tip count, progress is read afresh
 * from the screen on each call. The waits are measured in unscaled seconds, and a branch ends its
 * stage through _reached.
 */
#include "app/stage_pilot.h"

#include "app/pointer_tapper.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/event_log.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "progress/local_data.h"
#include "rewards/skin_controller.h"
#include "runner/player_manager.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
constexpr double kPanelSettleSeconds = 1.2;  // the failure panel's buttons appear and unlock

}  // namespace

// BeforeFrame plays a name that fits none of its tests the way it plays "rewarded-ad", so a name
// added here needs its own branch there.
bool StagePilot::IsStage(const std::string& name) {
    return name == "settings" || name == "settings-off" || name == "failure" || name == "rewarded-ad" ||
           name == "shop" || name == "shop-stair" || name == "shop-draw" || name == "tip-1" ||
           name == "tip-2" || name == "tip-3" || name == "tip-4" || name == "orbit";
}

// Once done_ is set, BeforeFrame returns ahead of the stage code, so the event is written once.
void StagePilot::_reached() {
    done_ = true;
    EventLog::Write("stage_reached", {{"stage", stage_}});
}

void StagePilot::BeforeFrame() {
    // ReleasePending is asked before done_ is looked at, because "shop-stair" taps and calls
    // _reached in the same frame: the tapper still gets its turn on the next one.
    if (tapper_.ReleasePending() || done_) return;
    Scene* scene = engine_.scenes().activeScene();
    Node* canvas = scene ? scene->FindOrNull("Canvas") : nullptr;
    if (!canvas) return;  // the loading scene
    const double now = engine_.time().unscaledTime();

    if (stage_.starts_with("shop")) {
        _shop(*canvas, now);
        return;
    }
    if (stage_.starts_with("tip-")) {
        _tip(*canvas);
        return;
    }
    if (stage_ == "orbit") {
        if (PlayerManager* player = PlayerManager::instance.Resolve();
            player && player->hasLandedOnVictory()) {
            autopilot_.LiftFinger();  // a finger left down would build on, at double speed, until the panel
            _reached();
        } else {
            autopilot_.BeforeFrame();
        }
        return;
    }
    if (stage_.starts_with("settings")) {
        if (Node* settings = canvas->FindOrNull("Settings"); IsActiveNode(settings)) {
            if (stage_ == "settings") {
                _reached();
                return;
            }
            // Kept from the first sight of the panel: one first seen at 5.0 s is left alone until
            // about 6.2 s.
            if (settingsOpenAt_ < 0) settingsOpenAt_ = now;
            if (now - settingsOpenAt_ < kPanelSettleSeconds) return;  // the panel grows in
            // Taps one switch per pass; a later frame starts again from the first row. A row that
            // is missing or has no Toggle is passed over, so the stage is reached when none of the
            // three is found on.
            for (const char* name : {"Music", "Sound", "Haptic"}) {
                Node* row = settings->FindOrNull(std::string("Plane/Content/") + name);
                Toggle* toggle = row ? row->GetComponent<Toggle>() : nullptr;
                if (toggle && toggle->isOn()) {
                    tapper_.Tap(row);
                    return;
                }
            }
            _reached();
        } else if (IsActiveNode(canvas->FindOrNull("GamePlay/StartBtn"))) {
            tapper_.Tap(canvas->FindOrNull("GamePlay/SettingBtn"));
        }
        return;
    }

    // "failure" and "rewarded-ad": start, close the tips, never build.
    if (Node* fail = canvas->FindOrNull("GameOver"); IsActiveNode(fail)) {
        if (stage_ == "failure") {
            _reached();
            return;
        }
        if (AdOverlay::isShowing()) {
            _reached();
            return;
        }
        if (failedAt_ < 0) failedAt_ = now;
        if (now - failedAt_ >= kPanelSettleSeconds)
            tapper_.Tap(ActiveButtonIn(fail->FindOrNull("Button/SkipBtn")));
        return;
    }
    // When no open panel's button takes a tap, control falls through to the start button.
    if (Node* tip = canvas->FindOrNull("Tip"))
        for (auto& panel : tip->children())
            if (IsActiveNode(panel.get()) && tapper_.Tap(ActiveButtonIn(panel.get()))) return;
    if (Node* start = canvas->FindOrNull("GamePlay/StartBtn"); IsActiveNode(start)) tapper_.Tap(start);
}

void StagePilot::_tip(Node& canvas) {
    bool tipUp = false;
    if (Node* tip = canvas.FindOrNull("Tip"))
        for (auto& panel : tip->children()) tipUp = tipUp || IsActiveNode(panel.get());
    // Counts the change from no panel to some panel, so one that stays up for many frames counts
    // once. The last character is the target: "tip-3" gives '3' - '0' = 3, met at the third
    // opening. Returning here keeps the autopilot from acting on that panel.
    if (tipUp && !tipWasUp_ && ++tipsOpened_ == stage_.back() - '0') {
        _reached();  // the finger, if down, stays down: the tip holds the game still
        return;
    }
    tipWasUp_ = tipUp;
    autopilot_.BeforeFrame();
}

void StagePilot::_shop(Node& canvas, double now) {
    if (AdOverlay::isShowing()) {  // the coin gift's advertisement: watch it, then close it
        if (AdOverlay::closeButtonShown() && !AdOverlay::autoClose()) AdOverlay::Close();
        return;
    }
    Node* plane = canvas.FindOrNull("SkinShop/Plane");
    if (!IsActiveNode(plane)) {
        if (IsActiveNode(canvas.FindOrNull("GamePlay/StartBtn")))
            tapper_.Tap(canvas.FindOrNull("GamePlay/ShopBtn"));
        // Pushed on while the shop is not active, so the wait runs from the last frame it was seen
        // closed: closed at 10.0 s, first step at 11.2 s.
        waitUntil_ = now + 1.2;  // the lists slide in
        return;
    }
    if (now < waitUntil_) return;
    if (stage_ == "shop") {
        _reached();
    } else if (stage_ == "shop-stair") {
        tapper_.Tap(plane->FindOrNull("ViewList/StairView/SelectBtn"));
        _reached();
    } else if (IsActiveNode(plane->FindOrNull("DrawMask"))) {
        // The draw is looked for before the coins, so a running draw ends the stage instead of
        // leading to another tap on the unlock button.
        _reached();
    } else if (LocalData::coin >= SkinController::kUnlockPrice) {
        tapper_.Tap(plane->FindOrNull("ViewList/RoleView/BottomBtn/UnlockBtn"));
        waitUntil_ = now + 0.5;
    } else if (Node* ad = plane->FindOrNull("ViewList/RoleView/BottomBtn/AdBtn");
               ad && ad->GetComponent<Button>() && ad->GetComponent<Button>()->IsInteractable()) {
        tapper_.Tap(ad);
        waitUntil_ = now + 1.5;  // the coins count up after the advertisement
    }
}

}  // namespace plovane
