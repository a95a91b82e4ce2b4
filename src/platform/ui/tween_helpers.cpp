/*
 * Builds tweens that animate the position, scale, size, alpha, colour and fill of nodes and UI
 * components. The creating functions turn away a null target, then go through Make, which gives
 * the engine's tween manager a getter, a setter and a liveness test, all built on a Handle to the
 * animated object. Position tweens work on the UiRect when the node has one and on the node's own
 * 3D position otherwise. The last functions configure or steer an existing tween through its
 * handle, and change nothing when that handle does not resolve.
 */
#include "platform/ui/tween_helpers.h"

#include "platform/core/handle.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

namespace {
/// Tagged with the node's key, alive while `owner` (the node or the component) is.
template <class T>
TweenTarget TargetOf(const Node& node, T* owner) {
    // The tag is the node's key even when `owner` is a component, so tweens of a node and of its
    // components share one tag while each follows its own owner's life. The lambda holds a handle,
    // not the pointer, so it can still be asked after the owner is gone.
    return TweenTarget{node.key(), [h = Handle<T>(owner)] { return h.IsValid(); }};
}

/// A tween of one value of `owner` (a node or component): get and set run only while it lives.
template <TweenValue V, class T, class Get, class Set>
TweenHandle Make(T* owner, const Node& node, V end, float seconds, Get get, Set set) {
    Handle<T> h(owner);
    return Engine::Current().tweens().To<V>(
        [h, get]() -> V {
            T* o = h.Resolve();
            // The getter has to return something, so a gone owner reads as V{}; the setter then
            // writes nothing.
            return o ? get(*o) : V{};
        },
        [h, set](V v) {
            if (T* o = h.Resolve()) set(*o, v);
        },
        end, seconds, TargetOf(node, owner));
}

Vec2 XY(Vec3 v) {
    return {v.x, v.y};
}
}  // namespace

// The UiRect is looked up once, when the tween is made. With one, the tween runs in 2D, ignores
// `end.z` and lives as long as the rect rather than the node.
TweenHandle TweenPosition(Node* node, Vec3 end, float seconds) {
    if (!node) return {};
    if (UiRect* rect = node->GetComponent<UiRect>())
        return Make<Vec2>(
            rect, *node, XY(end), seconds, [](UiRect& r) { return r.WorldPosition(); },
            [](UiRect& r, Vec2 v) { r.SetWorldPosition(v); });
    return Make<Vec3>(
        node, *node, end, seconds, [](Node& n) { return n.position(); },
        [](Node& n, Vec3 v) { n.SetPosition(v); });
}

TweenHandle TweenLocalPosition(Node* node, Vec3 end, float seconds) {
    if (!node) return {};
    if (UiRect* rect = node->GetComponent<UiRect>())
        return Make<Vec2>(
            rect, *node, XY(end), seconds, [](UiRect& r) { return r.localPivotPosition(); },
            [](UiRect& r, Vec2 v) { r.SetLocalPivotPosition(v); });
    return Make<Vec3>(
        node, *node, end, seconds, [](Node& n) { return n.localPosition(); },
        [](Node& n, Vec3 v) { n.SetLocalPosition(v); });
}

namespace {
// Returns a reference so that one helper serves both reading and writing; any axis but 0 means y.
float& Axis(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float& Axis(Vec3& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

/// One axis (0: x, 1: y) of the local position, as TweenLocalPosition reads it.
TweenHandle TweenLocalAxis(Node* node, int axis, float end, float seconds) {
    if (!node) return {};
    if (UiRect* rect = node->GetComponent<UiRect>())
        return Make<float>(
            rect, *node, end, seconds,
            [axis](UiRect& r) {
                // A named copy is needed because Axis takes a non-const reference, which cannot
                // bind to a returned temporary.
                Vec2 p = r.localPivotPosition();
                return Axis(p, axis);
            },
            [axis](UiRect& r, float v) {
                // The position is read afresh at each step and only one axis replaced, so x and y
                // tweens can run together: with x at 30, a y step to 5 writes (30, 5).
                Vec2 p = r.localPivotPosition();
                Axis(p, axis) = v;
                r.SetLocalPivotPosition(p);
            });
    return Make<float>(
        node, *node, end, seconds,
        [axis](Node& n) {
            Vec3 p = n.localPosition();
            return Axis(p, axis);
        },
        [axis](Node& n, float v) {
            Vec3 p = n.localPosition();
            Axis(p, axis) = v;
            n.SetLocalPosition(p);
        });
}
}  // namespace

TweenHandle TweenLocalX(Node* node, float end, float seconds) {
    return TweenLocalAxis(node, 0, end, seconds);
}
TweenHandle TweenLocalY(Node* node, float end, float seconds) {
    return TweenLocalAxis(node, 1, end, seconds);
}

TweenHandle TweenScale(Node* node, Vec3 end, float seconds) {
    if (!node) return {};
    return Make<Vec3>(
        node, *node, end, seconds, [](Node& n) { return n.localScale(); },
        [](Node& n, Vec3 v) { n.SetLocalScale(v); });
}

TweenHandle TweenScale(Node* node, float end, float seconds) {
    return TweenScale(node, Vec3{end, end, end}, seconds);
}

TweenHandle TweenAnchoredPosition(UiRect* rect, Vec2 end, float seconds) {
    if (!rect) return {};
    return Make<Vec2>(
        rect, rect->node(), end, seconds, [](UiRect& r) { return r.anchoredPosition(); },
        [](UiRect& r, Vec2 v) { r.SetAnchoredPosition(v); });
}

TweenHandle TweenSizeDelta(UiRect* rect, Vec2 end, float seconds) {
    if (!rect) return {};
    return Make<Vec2>(
        rect, rect->node(), end, seconds, [](UiRect& r) { return r.sizeDelta(); },
        [](UiRect& r, Vec2 v) { r.SetSizeDelta(v); });
}

namespace {
// Works for any component with alpha(), SetAlpha() and node().
template <class T>
TweenHandle TweenAlphaOf(T* owner, float end, float seconds) {
    if (!owner) return {};
    return Make<float>(
        owner, owner->node(), end, seconds, [](T& o) { return o.alpha(); },
        [](T& o, float v) { o.SetAlpha(v); });
}
}  // namespace

TweenHandle TweenAlpha(Image* image, float end, float seconds) {
    return TweenAlphaOf(image, end, seconds);
}
TweenHandle TweenAlpha(Text* text, float end, float seconds) {
    return TweenAlphaOf(text, end, seconds);
}
TweenHandle TweenAlpha(CanvasGroup* group, float end, float seconds) {
    return TweenAlphaOf(group, end, seconds);
}

// Alpha is part of the colour, so this and a TweenAlpha running on the same image overwrite each
// other's alpha.
TweenHandle TweenColor(Image* image, Color end, float seconds) {
    if (!image) return {};
    return Make<Color>(
        image, image->node(), end, seconds, [](Image& i) { return i.color(); },
        [](Image& i, Color c) { i.SetColor(c); });
}

// SetFillAmount clamps each step: moving evenly from 0 to 2, the image is full from halfway on.
TweenHandle TweenFill(Image* image, float end, float seconds) {
    if (!image) return {};
    return Make<float>(
        image, image->node(), end, seconds, [](Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.SetFillAmount(v); });
}

TweenHandle TweenSequence(Node* node) {
    if (!node) return {};
    return Engine::Current().tweens().Sequence(TargetOf(*node, node));
}

// Turning auto-kill off lets the tween be kept and run again through PlayForward and
// PlayBackwards. The handle comes back unchanged, so the call can wrap the one that creates the
// tween.
TweenHandle KeepForLater(TweenHandle tween, Ease ease) {
    if (Tween* t = Engine::Current().tweens().Resolve(tween)) t->SetEase(ease).SetAutoKill(false).Pause();
    return tween;
}

// Yoyo runs every other loop backwards, so a scale going from 1 to 1.1 eases back to 1 instead of
// jumping.
TweenHandle PulseForever(TweenHandle tween, Ease ease) {
    if (Tween* t = Engine::Current().tweens().Resolve(tween)) t->SetEase(ease).SetLoops(-1, LoopType::Yoyo);
    return tween;
}

void PlayForward(TweenHandle tween) {
    if (Tween* t = Engine::Current().tweens().Resolve(tween)) t->PlayForward();
}

void PlayBackwards(TweenHandle tween) {
    if (Tween* t = Engine::Current().tweens().Resolve(tween)) t->PlayBackwards();
}

}  // namespace plovane
