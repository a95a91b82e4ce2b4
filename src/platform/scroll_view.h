// ScrollView: a content node moved inside a viewport node by dragging. Only the horizontal axis is
// used by the game. The horizontal normalised position is 0 when the content's left edge sits on the
// viewport's left edge and 1 when its right edge sits on the viewport's right edge (0 when the content
// is no wider than the viewport). Dragging moves the content with the pointer; past either end it
// moves at a damped rate and springs back over `elasticity` seconds once released; a release while
// moving keeps gliding and slows by `decelerationRate` per second (inertia). Setting the position from
// code stops any glide.
// The viewport clips: the renderer draws nothing of the content outside the viewport's rectangle, and
// the event system does not hit anything of it there.
// Begin-drag and end-drag reach every other PointerHandler component on the scroll view's node (after
// the scroll view's own handling), as a paged list needs them.
#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/pointer_handler.h"

namespace plovane {

class Node;
class UiRect;

struct ScrollViewDef {
    bool horizontal = true;
    float elasticity = 0.1f;         // seconds the spring-back takes, about
    bool inertia = true;             // a release keeps the drag's speed and slows down
    float decelerationRate = 0.135f;  // speed kept after one second of gliding, 0 … 1
};

class ScrollView : public Component, public PointerHandler {
  public:
    explicit ScrollView(ScrollViewDef def = {});

    /// The node moved by dragging (its UiRect's anchoredPosition.x changes).
    Node* contentOrNull() const { return content_.Resolve(); }
    void SetContent(Node* content);
    /// The clipping rectangle; the scroll view's own node when none is set.
    Node* viewportOrNull() const;
    void SetViewport(Node* viewport);

    /// 0 … 1 within the scroll range (see above); outside it while overstretched.
    float horizontalNormalizedPosition() const;
    /// Moves the content to `position` (not clamped) and stops any glide; tells nobody.
    void SetHorizontalNormalizedPosition(float position);
    /// Content speed, reference units per second (positive moves the content right).
    float velocity() const { return velocity_; }
    bool isDragging() const { return dragging_; }

    const ScrollViewDef& def() const { return def_; }

    void OnFrame() override;
    bool takesDrags() const override { return def_.horizontal; }
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

  private:
    ScrollViewDef def_;
    Handle<Node> content_;
    Handle<Node> viewport_;
    float velocity_ = 0;      // reference units per second
    bool dragging_ = false;
    float dragStartContentX_ = 0;  // content anchoredPosition.x when the drag began
    float dragStartPointerX_ = 0;  // pointer x in reference units when the drag began
    float lastDragTime_ = 0;
};

}  // namespace plovane
