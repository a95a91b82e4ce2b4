#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/time.h"

namespace plovane {

namespace {
constexpr float kVelocitySmoothing = 10;   // per second: how fast the drag speed follows the pointer
constexpr float kStopSpeed = 1;            // reference units per second; a glide below it ends
constexpr float kSettleDistance = 0.1f;    // reference units; a spring-back this close is done
constexpr float kRubberStiffness = 0.55f;  // how hard an overstretched drag pulls back

/// How far content dragged `over` units past an end shows: nearly all of a small pull, never more than
/// one viewport width however far the pointer goes.
float Rubber(float over, float viewWidth) {
    if (viewWidth <= 0) return 0;
    return (1 - 1 / (over * kRubberStiffness / viewWidth + 1)) * viewWidth;
}

/// One step of a critically damped spring from `x` towards `target` that settles in about
/// `smoothSeconds`; `velocity` carries on from step to step.
float SpringTowards(float x, float target, float& velocity, float smoothSeconds, float dt) {
    float omega = 2 / smoothSeconds;
    float offset = x - target;
    float push = (velocity + omega * offset) * dt;
    float decay = std::exp(-omega * dt);
    velocity = (velocity - omega * push) * decay;
    return target + (offset + push) * decay;
}
}  // namespace

ScrollView::ScrollView(ScrollViewDef def) : def_(def) {}

void ScrollView::SetContent(Node* content) {
    content_ = Handle<Node>(content);
    velocity_ = 0;
    if (auto span = _span()) lastContentX_ = span->x;
}

Node* ScrollView::viewportOrNull() const {
    Node* v = viewport_.Resolve();
    return v ? v : &node();
}

void ScrollView::SetViewport(Node* viewport) {
    viewport_ = Handle<Node>(viewport);
}

Rect ScrollView::ViewportScreenRect() const {
    return UiRect::FrameOf(*viewportOrNull()).ScreenRect();
}

std::optional<ScrollView::Span> ScrollView::_span() const {
    Node* content = content_.Resolve();
    if (!content || !content->parent()) return std::nullopt;
    auto* rect = content->GetComponent<UiRect>();
    if (!rect) return std::nullopt;
    // anchoredPosition moves the content by the parent's scale, whatever the anchors.
    float pixelsPerUnit = UiRect::FrameOf(*content->parent()).scale.x;
    if (!(pixelsPerUnit > 0)) return std::nullopt;  // squashed or mirrored: nothing to scroll
    Rect c = rect->WorldRect();
    Rect v = ViewportScreenRect();
    Span span{rect, rect->anchoredPosition().x, 0, 0, v.width / pixelsPerUnit, 1 / pixelsPerUnit};
    span.start = span.x + (v.x - c.x) * span.unitsPerPixel;
    span.end = span.start - std::max(0.0f, c.width - v.width) * span.unitsPerPixel;
    return span;
}

float ScrollView::horizontalNormalizedPosition() const {
    auto span = _span();
    if (!span || span->start <= span->end) return 0;
    return (span->start - span->x) / (span->start - span->end);
}

void ScrollView::SetHorizontalNormalizedPosition(float position) {
    velocity_ = 0;
    auto span = _span();
    if (!span) return;
    float x = span->start + position * (span->end - span->start);
    Vec2 at = span->content->anchoredPosition();
    span->content->SetAnchoredPosition({x, at.y});
    lastContentX_ = x;
}

void ScrollView::OnFrame() {
    auto span = _span();
    if (!span) return;
    float dt = Time::Get().unscaledDeltaTime();
    float x = span->x;
    if (dragging_) {
        // The glide after the release starts at the speed of the last moments of the drag.
        if (dt > 0)
            velocity_ = Lerp(velocity_, (x - lastContentX_) / dt, std::min(1.0f, dt * kVelocitySmoothing));
        lastContentX_ = x;
        return;
    }
    if (dt <= 0) return;
    float target = std::clamp(x, span->end, span->start);
    if (x != target && def_.elasticity > 0) {
        x = SpringTowards(x, target, velocity_, def_.elasticity, dt);
        if (std::abs(x - target) < kSettleDistance && std::abs(velocity_) < kStopSpeed) {
            x = target;
            velocity_ = 0;
        }
    } else if (x != target) {
        x = target;
        velocity_ = 0;
    } else if (def_.inertia && velocity_ != 0) {
        velocity_ *= std::pow(def_.decelerationRate, dt);
        if (std::abs(velocity_) < kStopSpeed) velocity_ = 0;
        x += velocity_ * dt;
        if (def_.elasticity <= 0 && (x < span->end || x > span->start)) {
            x = std::clamp(x, span->end, span->start);
            velocity_ = 0;
        }
    } else {
        velocity_ = 0;
    }
    if (x != span->x) span->content->SetAnchoredPosition({x, span->content->anchoredPosition().y});
    lastContentX_ = x;
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void ScrollView::OnBeginDrag(const PointerEvent& event) {
    if (auto span = _span()) {
        dragging_ = true;
        velocity_ = 0;
        dragStartContentX_ = lastContentX_ = span->x;
        dragStartPointerX_ = event.position.x;
    }
    _tellOtherHandlers(&PointerHandler::OnBeginDrag, event);
}

void ScrollView::OnDrag(const PointerEvent& event) {
    if (!dragging_) return;
    auto span = _span();
    if (!span) return;
    float x = dragStartContentX_ + (event.position.x - dragStartPointerX_) * span->unitsPerPixel;
    bool elastic = def_.elasticity > 0;
    if (x > span->start) x = span->start + (elastic ? Rubber(x - span->start, span->viewWidth) : 0);
    if (x < span->end) x = span->end - (elastic ? Rubber(span->end - x, span->viewWidth) : 0);
    span->content->SetAnchoredPosition({x, span->content->anchoredPosition().y});
}

void ScrollView::OnEndDrag(const PointerEvent& event) {
    dragging_ = false;
    _tellOtherHandlers(&PointerHandler::OnEndDrag, event);
}

void ScrollView::_tellOtherHandlers(void (PointerHandler::*call)(const PointerEvent&),
                                    const PointerEvent& event) {
    // A handler may add components to the node: call through handles taken beforehand.
    std::vector<Handle<Component>> others;
    for (auto& c : node().components())
        if (c.get() != this && dynamic_cast<PointerHandler*>(c.get())) others.emplace_back(c.get());
    for (auto& h : others) {
        Component* c = h.Resolve();
        if (c && c->isActiveAndEnabled()) (dynamic_cast<PointerHandler*>(c)->*call)(event);
    }
}

Rect ScrollView::Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::optional<Rect> ScrollView::ClipRectOf(const Node& node) {
    std::optional<Rect> clip;
    for (const Node* above = node.parent(); above; above = above->parent()) {
        for (auto& c : above->components()) {
            auto* view = dynamic_cast<const ScrollView*>(c.get());
            if (!view || !view->enabled()) continue;
            const Node* content = view->contentOrNull();
            if (!content || content == above) continue;
            // The content must lie on the way from `node` up to the scroll view.
            const Node* n = &node;
            while (n != above && n != content) n = n->parent();
            if (n != content) continue;
            Rect viewport = view->ViewportScreenRect();
            clip = clip ? Intersect(*clip, viewport) : viewport;
        }
    }
    return clip;
}

}  // namespace plovane
