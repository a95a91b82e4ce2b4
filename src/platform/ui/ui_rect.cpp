/*
 * Turns anchors, pivot, size and offset into a rectangle around the pivot plus a map to screen
 * pixels. FrameOf climbs to a root canvas or a parentless node, then ChildFrame and LayOut apply
 * one level each on the way back down. The position setters run the same arithmetic backwards
 * through _anchorReference, so the two directions must change together.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/ui/canvas.h"

namespace plovane {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vec2 LerpAxes(Vec2 a, Vec2 b, Vec2 t) {
    return {Lerp(a.x, b.x, t.x), Lerp(a.y, b.y, t.y)};
}
Vec2 Scale2(const Node& node) {
    return {node.localScale().x, node.localScale().y};
}
}  // namespace

// A negative scale swaps the corners: x from -50 to 50 with scale -2 and origin 0 maps to 100 and
// -100, which gives x0 = -100 and width 200.
Rect UiFrame::ScreenRect() const {
    Vec2 a = ToScreen(rect.min());
    Vec2 b = ToScreen(rect.max());
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

UiRect::UiRect(const UiRectDef& def) : def_(def) {}

UiFrame UiRect::ChildFrame(const UiFrame& parent, const Node& child) {
    if (const Canvas* canvas = child.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->frame();
    return LayOut(parent, child);
}

UiFrame UiRect::LayOut(const UiFrame& parent, const Node& child) {
    return LayOut(parent, child, child.GetComponent<UiRect>());
}

UiFrame UiRect::LayOut(const UiFrame& parent, const Node& child, const UiRect* ui) {
    UiFrame frame = parent;
    frame.scale = Mul(parent.scale, Scale2(child));
    if (!ui) return frame;  // shares the parent's rectangle
    Vec2 size = Mul(ui->def_.anchorMax - ui->def_.anchorMin, parent.rect.size()) + ui->def_.sizeDelta;
    Vec2 pivotInParent = ui->_anchorReference(parent.rect) + ui->def_.anchoredPosition;
    Vec2 min = Mul(ui->def_.pivot, size) * -1.0f;
    frame.rect = {min.x, min.y, size.x, size.y};
    // Uses the parent's scale, not frame.scale, so the child's own scale leaves its pivot in
    // place.
    frame.origin = parent.ToScreen(pivotInParent);
    return frame;
}

UiFrame UiRect::FrameOf(const Node& node) {
    if (const Canvas* canvas = node.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->frame();
    return ChildFrame(node.parent() ? FrameOf(*node.parent()) : UiFrame{}, node);
}

Vec2 UiRect::_anchorReference(const Rect& parentRect) const {
    Vec2 lo = parentRect.min() + Mul(def_.anchorMin, parentRect.size());
    Vec2 hi = parentRect.min() + Mul(def_.anchorMax, parentRect.size());
    // For a parent spanning -540 to 540 in x, anchors 0 and 1 and pivot 0.25 give -540 + 0.25 ×
    // 1080 = -270.
    return LerpAxes(lo, hi, def_.pivot);
}

UiFrame UiRect::_parentFrame() const {
    return node().parent() ? FrameOf(*node().parent()) : UiFrame{};
}

Vec2 UiRect::localPivotPosition() const {
    return _anchorReference(_parentFrame().rect) + def_.anchoredPosition;
}

void UiRect::SetLocalPivotPosition(Vec2 local) {
    if (const Canvas* canvas = node().GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return;
    def_.anchoredPosition = local - _anchorReference(_parentFrame().rect);
}

void UiRect::SetWorldPosition(Vec2 screen) {
    // The division below undoes the parent's ToScreen: with origin 540 and scale 0.5, screen 640
    // becomes local 200.
    UiFrame parent = _parentFrame();
    Vec2 local = localPivotPosition();
    // An axis squashed to nothing by a zero scale keeps its place.
    if (parent.scale.x != 0) local.x = (screen.x - parent.origin.x) / parent.scale.x;
    if (parent.scale.y != 0) local.y = (screen.y - parent.origin.y) / parent.scale.y;
    SetLocalPivotPosition(local);
}

}  // namespace plovane
