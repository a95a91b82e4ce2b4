// Gift buffs: "Double" and "Forbid" change the stair pickup multiplier for five seconds of scaled
// time with a countdown panel; "Add" puts 10 to 30 pieces straight into the backpack.
#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/ui/text.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "runner/player_manager.h"

namespace plovane {

namespace {
constexpr int kBuffSeconds = 5;
constexpr float kAddPopupRise = 100;  // reference units
constexpr float kAddPopupSeconds = 2;
}  // namespace

void PlayerManager::GetBuff(Node& other) {
    Engine::Current().Destroy(&other);  // one gift, one effect
    // The upper bound is left out of the draw, so the index is 0, 1 or 2.
    const std::string& kind = _giftType[Random::Range(0, 3)];
    if (kind == "Double")
        StartRoutine(DoubleStairBuff());
    else if (kind == "Forbid")
        StartRoutine(ForbidStairBuff());
    else
        AddStairBuff();
}

Routine PlayerManager::DoubleStairBuff() {
    return TimedBuff(2, "GameProcess/DoubleStartBuff");
}
Routine PlayerManager::ForbidStairBuff() {
    return TimedBuff(0, "GameProcess/ForbidStartBuff");
}

// Runs one countdown: the panel shows 5, 4, 3, 2, 1 for a second each, then is hidden and the
// multiplier goes back to 1. The panel and its text are kept as handles and resolved again after
// each wait, since their nodes may be gone by then.
Routine PlayerManager::TimedBuff(int multiplier, const char* panelPath) {
    // The value is replaced, not combined: Double taken during Forbid gives 2, not 0.
    _giftBuff = multiplier;
    UiRect* canvas = _uiCanvas.Resolve();
    Handle<Node> panel = canvas ? canvas->node().FindOrNull(panelPath) : nullptr;
    Node* p = panel.Resolve();
    Handle<Text> text = p && p->FindOrNull("Text") ? p->FindOrNull("Text")->GetComponent<Text>() : nullptr;
    if (p) p->SetActive(true);
    for (int left = kBuffSeconds; left >= 1; --left) {
        if (Text* t = text.Resolve()) t->SetText(": " + std::to_string(left));
        co_await WaitSeconds{1};
    }
    if (Node* done = panel.Resolve()) done->SetActive(false);
    _giftBuff = 1;  // whatever other effect may still run
}

void PlayerManager::AddStairBuff() {
    int n = Random::Range(10, 31);
    Node* canvas = _canvas.Resolve();
    Node* popupNode = canvas ? canvas->FindOrNull("AddStair") : nullptr;
    UiRect* popup = popupNode ? popupNode->GetComponent<UiRect>() : nullptr;
    if (popupNode)
        if (Node* text = popupNode->FindOrNull("Text"))
            if (auto* t = text->GetComponent<Text>()) t->SetText("+ " + std::to_string(n));
    if (popupNode) popupNode->SetActive(true);
    // Pieces are added before the popup is checked, so a missing popup costs the effect only its
    // animation.
    for (int i = 0; i < n; ++i) AddToBackpack();  // the multiplier plays no part here
    if (!popup) return;
    Vec2 p = popup->anchoredPosition();
    // The popup climbs from its present place, for instance from y 40 to 140, and the completion
    // callback takes the same 100 off again, so the next gift finds it at 40.
    TweenHandle rise = TweenAnchoredPosition(popup, {p.x, p.y + kAddPopupRise}, kAddPopupSeconds);
    // The callback runs two seconds later, so it holds a handle copy and looks the popup up again
    // instead of keeping pointers.
    Handle<Node> canvasHandle = _canvas;
    if (Tween* t = Engine::Current().tweens().Resolve(rise))
        t->SetEase(Ease::Flash).OnComplete([canvasHandle] {
            Node* c = canvasHandle.Resolve();
            Node* node = c ? c->FindOrNull("AddStair") : nullptr;
            if (!node) return;
            node->SetActive(false);
            if (auto* rect = node->GetComponent<UiRect>())
                rect->SetAnchoredPosition(rect->anchoredPosition() - Vec2{0, kAddPopupRise});
        });
}

}  // namespace plovane
