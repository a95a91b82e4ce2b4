// EventSystem: the pointer side of the UI. Once a frame, after input is latched, it hit-tests the
// pointer against the UI and turns presses and releases into clicks:
//   press    the topmost raycast target under the pointer is pressed; its nearest button (itself or an
//            ancestor) is remembered and becomes the selected control; the nearest pointer handler
//            hears OnPointerDown
//   move     past the drag threshold the nearest handler that takes drags begins a drag, which
//            cancels the click
//   release  the handler hears OnPointerUp; if the release is over the same button, still active and
//            interactable, that button is clicked; a drag ends
// Raycast targets are images and texts with raycastTarget on, on active nodes of enabled screen
// canvases, whose subtree no canvas group keeps from blocking raycasts, and not clipped away: a target
// under a scroll view's content is hit only inside that scroll view's viewport (inside every viewport,
// when scroll views nest; see ScrollView::ClipRectOf). Topmost means: higher canvas
// sort order first, then later siblings over earlier ones, children over their parents.
// The constructor adds it to its engine and the destructor takes it out; it must not outlive the engine.
#pragma once

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/engine_module.h"
#include "platform/scene/node.h"

namespace plovane {

class Button;
class Component;
class Engine;
class Node;
class PointerHandler;

class EventSystem final : public EngineModule {
  public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The event system added last to the current engine and still in it, or null.
    static EventSystem* GetOrNull();
    /// GetOrNull(), which must not be null.
    static EventSystem& Get();

    /// Every raycast target under `screen` pixels, topmost first.
    std::vector<Node*> RaycastAll(Vec2 screen) const;
    /// The topmost raycast target under `screen` pixels, or null.
    Node* RaycastOrNull(Vec2 screen) const;
    /// True when any raycast target lies under the current pointer position.
    bool IsPointerOverUi() const;

    /// The control last pressed (a button or a slider; null after a press on anything else).
    Component* currentSelectedOrNull() const { return selected_.Resolve(); }
    void SetSelected(Component* control) { selected_ = Handle<Component>(control); }
    /// The raycast target pressed and not yet released, or null.
    Node* pressedNodeOrNull() const { return pressing_ ? pressTarget_.Resolve() : nullptr; }
    bool isDragging() const { return pressing_ && dragging_; }

    void OnAfterInput() override;

  private:
    void _press(Vec2 screen);
    void _move(Vec2 screen);
    void _release(Vec2 screen);

    Engine& engine_;
    Handle<Node> pressTarget_;
    Handle<Button> pressButton_;
    Handle<Component> downHandler_;  // a PointerHandler
    Handle<Component> dragHandler_;  // a PointerHandler that takes drags
    Handle<Component> selected_;
    Vec2 pressPosition_;  // screen pixels
    Vec2 lastPosition_;   // screen pixels, of the last event sent for this press
    bool pressing_ = false;
    bool dragging_ = false;
    bool clickCancelled_ = false;
};

}  // namespace plovane
