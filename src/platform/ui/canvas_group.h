// CanvasGroup: fades and locks a whole UI subtree. Alphas multiply down the tree; a group that is not
// interactable makes every control below it not interactable; a group that does not block raycasts
// lets the pointer through its whole subtree.
#pragma once

#include "platform/scene/component.h"

namespace plovane {

class Node;

struct CanvasGroupDef {
    float alpha = 1;  // 0 … 1
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup final : public Component {
  public:
    explicit CanvasGroup(CanvasGroupDef def = {});

    float alpha() const { return def_.alpha; }
    /// Clamped to 0 … 1.
    void SetAlpha(float alpha);
    bool interactable() const { return def_.interactable; }
    void SetInteractable(bool on) { def_.interactable = on; }
    bool blocksRaycasts() const { return def_.blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { def_.blocksRaycasts = on; }

    /// Product of the alphas of the enabled groups on `node` and its ancestors.
    static float EffectiveAlpha(const Node& node);
    /// False when an enabled group on `node` or an ancestor is not interactable.
    static bool AllowsInteraction(const Node& node);
    /// False when an enabled group on `node` or an ancestor does not block raycasts.
    static bool AllowsRaycasts(const Node& node);

  private:
    CanvasGroupDef def_;
};

}  // namespace plovane
