// Slider: a value between minValue and maxValue, shown left to right. Its fill node's rectangle is
// stretched from the left edge to the value, and its handle node's rectangle is anchored at the value
// (both through their UiRect anchors). Setting a value outside the range keeps the nearest end (1.02 on
// a 0 … 1 slider gives 1). When interactable, pressing or dragging on it sets the value under the
// pointer, measured across the handle's parent rectangle (the slide area).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/owned_listeners.h"
#include "platform/ui/pointer_handler.h"

namespace plovane {

class Node;

struct SliderDef {
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool interactable = true;
};

class Slider final : public Component, public PointerHandler {
  public:
    using ListenerId = int;

    explicit Slider(SliderDef def = {});

    float minValue() const { return def_.minValue; }
    float maxValue() const { return def_.maxValue; }
    /// Sets the range and keeps the value inside it (listeners hear a change).
    void SetRange(float minValue, float maxValue);
    float value() const { return def_.value; }
    /// Clamps to the range; listeners hear it when the value changes.
    void SetValue(float value);
    /// Clamps to the range; tells no listener.
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range, 0 … 1 (0 on an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    Node* fillNodeOrNull() const { return fill_.Resolve(); }
    /// The node whose UiRect stretches from the left to the value.
    void SetFillNode(Node* node);
    Node* handleNodeOrNull() const { return handle_.Resolve(); }
    /// The node whose UiRect is anchored at the value.
    void SetHandleNode(Node* node);

    bool interactable() const { return def_.interactable; }
    void SetInteractable(bool on) { def_.interactable = on; }
    /// Interactable itself and not locked by a canvas group above it.
    bool IsInteractable() const;

    /// `listener` hears every changed value, after the change.
    ListenerId AddValueChangedListener(std::function<void(float)> listener) {
        return listeners_.Add(nullptr, std::move(listener));
    }
    /// Likewise, for as long as `owner` lives: once the owner is gone the listener is skipped and dropped.
    ListenerId AddValueChangedListener(const Component* owner, std::function<void(float)> listener) {
        return listeners_.Add(owner, std::move(listener));
    }
    void RemoveValueChangedListener(ListenerId id) { listeners_.Remove(id); }
    void RemoveAllListeners() { listeners_.Clear(); }

    void OnEnable() override { _updateVisuals(); }
    bool takesDrags() const override { return true; }
    void OnPointerDown(const PointerEvent& event) override { _setFromPointer(event.position); }
    void OnDrag(const PointerEvent& event) override { _setFromPointer(event.position); }

  private:
    float _clamp(float value) const;
    void _set(float value, bool notify);
    void _updateVisuals();
    void _setFromPointer(Vec2 screen);

    SliderDef def_;
    Handle<Node> fill_;
    Handle<Node> handle_;
    OwnedListeners<float> listeners_;
};

}  // namespace plovane
