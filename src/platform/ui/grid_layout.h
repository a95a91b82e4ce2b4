// GridLayout: lays out the active children of its node in cells of `cellSize` with `spacing` between
// them, row first in sibling order: left to right, then the next row down, `columns` cells to a row
// (0: all in one row), starting at the top-left corner of the node's rectangle. Each child's UiRect is
// anchored at that corner (anchorMin = anchorMax = (0, 1)) and gets the cell's size, so its own pivot
// and scale still apply; inactive children and children without a UiRect take no cell. With
// `fitContent` the node's own width and height (through its sizeDelta) grow or shrink to hold every
// cell (the content of a scroll view). The layout is applied when the component is enabled, every
// frame while active, and at once by Rebuild(), so changing a child's sibling index moves it (and its
// draw order) by the next draw.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct GridLayoutDef {
    Vec2 cellSize{100, 100};  // reference units
    Vec2 spacing{0, 0};       // reference units between cells
    int columns = 0;          // cells to a row; 0 puts every child in one row
    bool fitContent = false;  // the node's own size follows the cells
};

class GridLayout final : public Component {
  public:
    explicit GridLayout(GridLayoutDef def = {}) : def_(def) {}

    Vec2 cellSize() const { return def_.cellSize; }
    void SetCellSize(Vec2 size) { def_.cellSize = size; }
    Vec2 spacing() const { return def_.spacing; }
    void SetSpacing(Vec2 spacing) { def_.spacing = spacing; }
    int columns() const { return def_.columns; }
    void SetColumns(int columns) { def_.columns = columns < 0 ? 0 : columns; }
    bool fitContent() const { return def_.fitContent; }
    void SetFitContent(bool fit) { def_.fitContent = fit; }
    const GridLayoutDef& def() const { return def_; }

    /// Places every active child now.
    void Rebuild();

    void OnEnable() override { Rebuild(); }
    void OnFrame() override { Rebuild(); }

  private:
    GridLayoutDef def_;
};

}  // namespace plovane
