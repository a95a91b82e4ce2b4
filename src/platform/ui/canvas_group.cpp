/*
 * The static queries walk from the node up to the root on every call and cache nothing, so a
 * changed group or a reparented node counts at once.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>

#include "platform/core/cast.h"
#include "platform/scene/node.h"

namespace plovane {

// Goes through SetAlpha so that the definition's alpha is clamped too: 1.5 is stored as 1.
CanvasGroup::CanvasGroup(CanvasGroupDef def) : def_(def) {
    SetAlpha(def_.alpha);
}

void CanvasGroup::SetAlpha(float alpha) {
    def_.alpha = std::clamp(alpha, 0.0f, 1.0f);
}

// Groups of 0.5 and 0.4 on the path give 0.2; with no enabled group the result stays 1.
float CanvasGroup::EffectiveAlpha(const Node& node) {
    float alpha = 1;
    for (const Node* n = &node; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = ComponentCastOrNull<const CanvasGroup>(c.get()); g && g->enabled())
                alpha *= g->def_.alpha;
    return alpha;
}

// One locked group decides: an interactable group nearer the node cannot unlock it.
bool CanvasGroup::AllowsInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = ComponentCastOrNull<const CanvasGroup>(c.get());
                g && g->enabled() && !g->def_.interactable)
                return false;
    return true;
}

bool CanvasGroup::AllowsRaycasts(const Node& node) {
    for (const Node* n = &node; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = ComponentCastOrNull<const CanvasGroup>(c.get());
                g && g->enabled() && !g->def_.blocksRaycasts)
                return false;
    return true;
}

}  // namespace plovane
