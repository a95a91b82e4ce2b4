// ScrollView: a content node moved inside a viewport node by dragging. Only the horizontal axis is
// used by the game. The horizontal normalised position is 0 when the content's left edge sits on the
// viewport's left edge and 1 when its right edge sits on the viewport's right edge (0 when the content
// is no wider than the viewport). Dragging moves the content with the pointer; past either end it
// moves at a damped rate and springs back over `elasticity` seconds once released; a release while
// moving keeps gliding and slows by `decelerationRate` per second (inertia). Setting the position from
// code stops any glide. Springing and gliding run on unscaled time, so a list still settles while the
// game is paused (time scale 0).
// The viewport clips: the renderer draws nothing of the content outside the viewport's rectangle, and
// the event system does not hit anything of it there. A content is clipped only when it lies in its
// scroll view's own subtree (content under the scroll view's node, or under a viewport child of it);
// nested scroll views clip to the intersection of their viewports. ClipRectOf() gives that rectangle.
// Begin-drag and end-drag reach every other PointerHandler component on the scroll view's node (after
// the scroll view's own handling), as a paged list needs them; such a handler leaves takesDrags()
// false, or the event system sends the drag to it instead of to the scroll view.
#pragma once

#include <optional>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

class Node;

struct ScrollViewDef {
    bool horizontal = true;
    float elasticity = 0.1f;          // seconds the spring-back takes, about; 0: the ends stop the content
    bool inertia = true;              // a release keeps the drag's speed and slows down
    float decelerationRate = 0.135f;  // speed kept after one second of gliding, 0 … 1
};

class ScrollView final : public Component, public PointerHandler {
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

    /// The viewport's rectangle in screen pixels, origin bottom-left.
    Rect ViewportScreenRect() const;
    /// The screen rectangle (pixels) that `node` and its subtree are clipped to: the intersection of
    /// the viewports of every enabled scroll view above `node` whose content is `node` or one of its
    /// ancestors. Empty when no scroll view clips it; width or height 0 when the viewports do not meet.
    static std::optional<Rect> ClipRectOf(const Node& node);
    /// The overlap of `a` and `b`; width and height 0 when they do not overlap.
    static Rect Intersect(const Rect& a, const Rect& b);

    void OnFrame() override;
    void OnDisable() override;
    bool takesDrags() const override { return def_.horizontal; }
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

  private:
    /// Where the content stands and may stand, in its anchoredPosition.x (reference units).
    struct Span {
        UiRect* content;
        float x;              // now
        float start;          // at position 0
        float end;            // at position 1 (≤ start)
        float viewWidth;      // the viewport's width
        float unitsPerPixel;  // of the content's parent
    };
    std::optional<Span> _span() const;
    void _tellOtherHandlers(void (PointerHandler::*call)(const PointerEvent&), const PointerEvent& event);

    ScrollViewDef def_;
    Handle<Node> content_;
    Handle<Node> viewport_;
    float velocity_ = 0;  // reference units per second
    bool dragging_ = false;
    float dragStartContentX_ = 0;  // content anchoredPosition.x when the drag began
    float dragStartPointerX_ = 0;  // pointer x in screen pixels when the drag began
    float lastContentX_ = 0;       // content anchoredPosition.x at the end of the last frame update
};

}  // namespace plovane
