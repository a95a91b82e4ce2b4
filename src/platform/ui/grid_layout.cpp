#include "platform/ui/grid_layout.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

void GridLayout::Rebuild() {
    const Vec2 cell = def_.cellSize;
    const Vec2 step = cell + def_.spacing;
    int placed = 0;
    for (auto& child : node().children()) {
        if (!child->activeSelf() || child->isDestroyed()) continue;
        auto* rect = child->GetComponent<UiRect>();
        if (!rect) continue;
        int column = def_.columns > 0 ? placed % def_.columns : placed;
        int row = def_.columns > 0 ? placed / def_.columns : 0;
        ++placed;
        // Anchored at the top-left corner, so the pivot sits at its own fraction of the cell, y down.
        Vec2 pivot = rect->pivot();
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetSizeDelta(cell);
        rect->SetAnchoredPosition(
            {column * step.x + pivot.x * cell.x, -row * step.y - (1 - pivot.y) * cell.y});
    }
    if (!def_.fitContent) return;
    auto* own = node().GetComponent<UiRect>();
    if (!own) return;
    int columns = def_.columns > 0 ? std::min(placed, def_.columns) : placed;
    int rows = placed == 0 ? 0 : def_.columns > 0 ? (placed + def_.columns - 1) / def_.columns : 1;
    Vec2 want{columns > 0 ? columns * step.x - def_.spacing.x : 0,
              rows > 0 ? rows * step.y - def_.spacing.y : 0};
    // What the anchors stretch stays; sizeDelta makes up the rest (all of it when the anchors meet).
    own->SetSizeDelta(own->sizeDelta() + want - own->size());
}

}  // namespace plovane
