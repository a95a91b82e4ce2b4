// UiRect: where a UI node sits. Its rectangle is laid out in the parent's rectangle by the usual
// anchor rules, in the reference units of its canvas (a screen canvas is 1080 units wide):
//   anchor points   = parent rect min + anchorMin / anchorMax × parent size
//   size            = (anchorMax − anchorMin) × parent size + sizeDelta
//   pivot position  = the anchor points interpolated by the pivot, + anchoredPosition
// The node's local scale (and every ancestor's) scales the drawn and hit rectangle about its pivot.
// A node's localPosition is not used for UI: placement lives here only. Rotation is not applied.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

/// Placement of a UI node: its rectangle around its pivot, and the map from that space to the screen.
struct UiFrame {
    Rect rect;         // reference units, origin at the node's pivot
    Vec2 origin;       // screen pixels of the pivot
    Vec2 scale{1, 1};  // screen pixels per reference unit, per axis (canvas scale × node scales)

    Vec2 ToScreen(Vec2 local) const { return {origin.x + scale.x * local.x, origin.y + scale.y * local.y}; }
    /// The rectangle in screen pixels (origin bottom-left), normalised for negative scales.
    Rect ScreenRect() const;
};

struct UiRectDef {
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rect, 0 … 1
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    // fractions of the own rect
    Vec2 anchoredPosition{};   // reference units from the anchor reference point to the pivot
    Vec2 sizeDelta{100, 100};  // reference units added to the anchored size
};

class UiRect final : public Component {
  public:
    explicit UiRect(const UiRectDef& def = {});

    Vec2 anchorMin() const { return def_.anchorMin; }
    void SetAnchorMin(Vec2 a) { def_.anchorMin = a; }
    Vec2 anchorMax() const { return def_.anchorMax; }
    void SetAnchorMax(Vec2 a) { def_.anchorMax = a; }
    /// Sets both anchors at once.
    void SetAnchors(Vec2 min, Vec2 max) {
        def_.anchorMin = min;
        def_.anchorMax = max;
    }
    Vec2 pivot() const { return def_.pivot; }
    void SetPivot(Vec2 p) { def_.pivot = p; }
    Vec2 anchoredPosition() const { return def_.anchoredPosition; }
    void SetAnchoredPosition(Vec2 p) { def_.anchoredPosition = p; }
    Vec2 sizeDelta() const { return def_.sizeDelta; }
    void SetSizeDelta(Vec2 s) { def_.sizeDelta = s; }

    /// Own rectangle in reference units around the pivot (node scales not applied).
    Rect rect() const { return frame().rect; }
    /// Width and height in reference units (a screen canvas: 1080 wide).
    Vec2 size() const { return rect().size(); }
    /// Drawn and hit rectangle in screen pixels, origin bottom-left, every scale applied.
    Rect WorldRect() const { return frame().ScreenRect(); }
    /// The pivot in screen pixels.
    Vec2 WorldPosition() const { return frame().origin; }
    /// Moves the pivot to `screen` pixels by changing anchoredPosition (nothing on a root canvas).
    void SetWorldPosition(Vec2 screen);
    /// The pivot in the parent's space, reference units from the parent's pivot (a node's "local
    /// position" as a UI node knows it).
    Vec2 localPivotPosition() const;
    /// Moves the pivot to `local` in the parent's space by changing anchoredPosition.
    void SetLocalPivotPosition(Vec2 local);
    bool ContainsScreenPoint(Vec2 screen) const { return WorldRect().Contains(screen); }

    UiFrame frame() const { return FrameOf(node()); }

    /// Placement of any node: a root canvas fills the screen; a node without a UiRect shares its
    /// parent's rectangle (scaled by its own local scale); a node under no canvas lays out in an empty
    /// rectangle at the origin with no screen scale.
    static UiFrame FrameOf(const Node& node);
    /// Placement of `child` given its parent's placement (what FrameOf does one level down).
    static UiFrame ChildFrame(const UiFrame& parent, const Node& child);
    /// The anchor rules alone: `child` laid out in `parent`, with the child's local scale.
    static UiFrame LayOut(const UiFrame& parent, const Node& child);
    /// LayOut with the child's first UiRect (or null) already found.
    static UiFrame LayOut(const UiFrame& parent, const Node& child, const UiRect* childRect);

  private:
    /// The anchor reference point in the parent's space (reference units from the parent's pivot).
    Vec2 _anchorReference(const Rect& parentRect) const;
    UiFrame _parentFrame() const;

    UiRectDef def_;
};

}  // namespace plovane
