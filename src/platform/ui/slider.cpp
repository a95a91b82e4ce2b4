/*
 * Turns a number into anchor positions for two nodes, and pointer positions back into that number.
 * Input from code and from the pointer meets in _set, which clamps, drops an unchanged value,
 * moves the visuals and then calls the listeners. Between screen and value lies a fraction: a
 * pointer is measured as one across a rectangle, and the anchors are set from one.
 */
#include "platform/ui/slider.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

Slider::Slider(SliderDef def) : def_(def) {
    def_.value = _clamp(def_.value);
}

// The bounds are sorted because std::clamp needs lo <= hi; a reversed range such as 10 to 0 still
// clamps to 0 … 10.
float Slider::_clamp(float value) const {
    float lo = std::min(def_.minValue, def_.maxValue);
    float hi = std::max(def_.minValue, def_.maxValue);
    return std::clamp(value, lo, hi);
}

void Slider::SetRange(float minValue, float maxValue) {
    def_.minValue = minValue;
    def_.maxValue = maxValue;
    _set(def_.value, true);
    _updateVisuals();  // the same value may sit elsewhere in the new range
}

void Slider::SetValue(float value) {
    _set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    _set(value, false);
}

float Slider::normalizedValue() const {
    float range = def_.maxValue - def_.minValue;
    return range != 0 ? std::clamp((def_.value - def_.minValue) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(Lerp(def_.minValue, def_.maxValue, std::clamp(fraction, 0.0f, 1.0f)));
}

void Slider::_set(float value, bool notify) {
    value = _clamp(value);
    // An equal value stops here, so a listener that sets the same value again does not recurse.
    if (value == def_.value) return;
    def_.value = value;
    _updateVisuals();
    if (!notify) return;
    listeners_.Call(value);  // a listener may change the listeners
}

void Slider::SetFillNode(Node* node) {
    fill_ = Handle<Node>(node);
    _updateVisuals();
}

void Slider::SetHandleNode(Node* node) {
    handle_ = Handle<Node>(node);
    _updateVisuals();
}

bool Slider::IsInteractable() const {
    return def_.interactable && CanvasGroup::AllowsInteraction(node());
}

void Slider::_updateVisuals() {
    float t = normalizedValue();
    if (Node* fill = fill_.Resolve())
        if (auto* rect = fill->GetComponent<UiRect>()) rect->SetAnchors({0, 0}, {t, 1});
    if (Node* handle = handle_.Resolve())
        if (auto* rect = handle->GetComponent<UiRect>()) rect->SetAnchors({t, 0}, {t, 1});
}

void Slider::_setFromPointer(Vec2 screen) {
    if (!IsInteractable()) return;
    // The area is the handle's parent, not the handle, because the handle moves with the value.
    // With r.x 100 and width 200, a pointer at 150 gives 0.25.
    const Node* area = &node();
    if (Node* handle = handle_.Resolve(); handle && handle->parent())
        area = handle->parent();
    else if (Node* fill = fill_.Resolve(); fill && fill->parent())
        area = fill->parent();
    Rect r = UiRect::FrameOf(*area).ScreenRect();
    if (r.width <= 0) return;
    SetNormalizedValue((screen.x - r.x) / r.width);
}

}  // namespace plovane
