/*
 * Finds a pressable button and taps it by injected input spread over two calls: Tap presses and
 * stores the point, and ReleasePending, to be called first on the next frame, releases at that
 * same point.
 */
#include "app/pointer_tapper.h"

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

bool IsActiveNode(Node* node) {
    return node && node->activeInHierarchy();
}

Node* ActiveButtonIn(Node* root) {
    if (!IsActiveNode(root)) return nullptr;
    // A parent is tested before its children, and an inactive node rules out its whole subtree.
    if (auto* b = root->GetComponent<Button>(); b && b->isActiveAndEnabled() && b->IsInteractable())
        return root;
    for (auto& c : root->children())
        if (Node* found = ActiveButtonIn(c.get())) return found;
    return nullptr;
}

bool PointerTapper::ReleasePending() {
    if (!releaseAt_) return false;
    engine_.input().InjectRelease(*releaseAt_);
    releaseAt_.reset();
    return true;
}

bool PointerTapper::Tap(Node* button) {
    auto* rect = button ? button->GetComponent<UiRect>() : nullptr;
    if (!rect) return false;
    // After a tap on frame 10 the next press can come on frame 16; the initial -100 lets a tap on
    // frame 0 through.
    if (engine_.time().frameCount() - lastTapFrame_ < kFramesBetweenTaps) return true;
    Vec2 at = rect->WorldRect().center();
    engine_.input().InjectPress(at);
    releaseAt_ = at;
    lastTapFrame_ = engine_.time().frameCount();
    return true;
}

}  // namespace plovane
