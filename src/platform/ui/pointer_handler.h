// PointerHandler: what a UI component implements to hear the pointer (a slider follows the finger, a
// scroll view drags its content). The event system sends press and release to the nearest handler at
// or above the pressed UI element, and drags to the nearest handler that takes drags. A drag begins
// once the pointer, held, has moved kDragThresholdPixels from where it was pressed; a drag cancels the
// click of a button under the pointer.
#pragma once

#include "platform/core/math.h"

namespace plovane {

/// One pointer event; positions in screen pixels, origin bottom-left.
struct PointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it was pressed
    Vec2 delta;          // moved since the last event sent for this press
};

class PointerHandler {
  public:
    static constexpr float kDragThresholdPixels = 10;

    virtual ~PointerHandler() = default;
    /// True for handlers that want OnBeginDrag / OnDrag / OnEndDrag.
    virtual bool takesDrags() const { return false; }
    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
    virtual void OnBeginDrag(const PointerEvent& /*event*/) {}
    /// Every frame the pointer moves while dragging (and once right after OnBeginDrag).
    virtual void OnDrag(const PointerEvent& /*event*/) {}
    virtual void OnEndDrag(const PointerEvent& /*event*/) {}
};

}  // namespace plovane
