#include "platform/ui/event_system.h"

#include <cassert>
#include <cmath>
#include <optional>

#include "platform/core/cast.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

namespace {

/// What the hit test asks of a node's components, found in one pass over them.
struct NodeRoles {
    const Canvas* canvas = nullptr;    // the first
    const UiRect* rect = nullptr;      // the first
    bool raycastTarget = false;        // an enabled image or text that is a raycast target
    bool letsRaycastsThrough = false;  // an enabled canvas group that does not block raycasts
    bool scrolls = false;              // an enabled scroll view
};

NodeRoles RolesOf(const Node& node) {
    NodeRoles roles;
    for (auto& owned : node.components()) {
        const Component* c = owned.get();
        const void* key = c->typeKey();
        if (key == TypeKey<UiRect>()) {
            if (!roles.rect) roles.rect = static_cast<const UiRect*>(c);
        } else if (key == TypeKey<Canvas>()) {
            if (!roles.canvas) roles.canvas = static_cast<const Canvas*>(c);
        } else if (key == TypeKey<Image>()) {
            roles.raycastTarget |= c->enabled() && static_cast<const Image*>(c)->raycastTarget();
        } else if (key == TypeKey<Text>()) {
            roles.raycastTarget |= c->enabled() && static_cast<const Text*>(c)->raycastTarget();
        } else if (key == TypeKey<CanvasGroup>()) {
            auto* g = static_cast<const CanvasGroup*>(c);
            roles.letsRaycastsThrough |= g->enabled() && !g->blocksRaycasts();
        } else if (key == TypeKey<ScrollView>()) {
            roles.scrolls |= c->enabled();
        }
    }
    return roles;
}

/// A node with an enabled scroll view, above the nodes being walked: its content, somewhere below,
/// is clipped to its viewport (ScrollView::ClipRectOf, worked out on the way down).
struct ScrollScope {
    const Node* scrollNode;
    const ScrollScope* outer;
};

/// `clip` narrowed by the viewport of every scroll view in `scopes` whose content is `node`.
std::optional<Rect> ClipAt(const Node& node, const ScrollScope* scopes, std::optional<Rect> clip) {
    for (const ScrollScope* s = scopes; s; s = s->outer)
        for (auto& c : s->scrollNode->components())
            if (auto* view = ComponentCastOrNull<const ScrollView>(c.get());
                view && view->enabled() && view->contentOrNull() == &node) {
                Rect viewport = view->ViewportScreenRect();
                clip = clip ? ScrollView::Intersect(*clip, viewport) : viewport;
            }
    return clip;
}

// Walks the subtree in reverse draw order (later children first, each before its parent).
// Returns true to stop early once `firstOnly` has found one.
bool Collect(const Node& node, const UiFrame& parentFrame, const ScrollScope* scopes,
             std::optional<Rect> clip, Vec2 screen, bool firstOnly, std::vector<Node*>& out) {
    if (!node.activeSelf() || node.isDestroyed()) return false;
    const NodeRoles roles = RolesOf(node);
    if (roles.letsRaycastsThrough) return false;
    if (scopes) clip = ClipAt(node, scopes, clip);
    // Nothing below a clip that misses the pointer can be hit.
    if (clip && (clip->width <= 0 || clip->height <= 0 || !clip->Contains(screen))) return false;
    // UiRect::ChildFrame, with the components already found.
    UiFrame frame = roles.canvas && roles.canvas->IsRootCanvas()
                        ? roles.canvas->frame()
                        : UiRect::LayOut(parentFrame, node, roles.rect);
    ScrollScope here{&node, scopes};
    const ScrollScope* inner = roles.scrolls ? &here : scopes;
    auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Collect(**it, frame, inner, clip, screen, firstOnly, out)) return true;
    if (roles.raycastTarget && frame.ScreenRect().Contains(screen)) {
        out.push_back(const_cast<Node*>(&node));
        if (firstOnly) return true;
    }
    return false;
}

std::vector<Node*> Raycast(Vec2 screen, bool firstOnly) {
    std::vector<Node*> hits;
    const auto& canvases = Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->worldSpace()) continue;
        // activeInHierarchy is known; only groups above the canvas node remain to be asked.
        if (canvas->node().parent() && !CanvasGroup::AllowsRaycasts(*canvas->node().parent())) continue;
        if (Collect(canvas->node(), UiFrame{}, nullptr, std::nullopt, screen, firstOnly, hits)) break;
    }
    return hits;
}

template <class T>
T* NearestEnabled(Node* from) {
    for (Node* n = from; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
    return nullptr;
}

Handle<Component> NearestHandler(Node* from, bool forDrag) {
    for (Node* n = from; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get());
                h && c->isActiveAndEnabled() && (!forDrag || h->takesDrags()))
                return Handle<Component>(c.get());
    return {};
}

Handle<Component> NearestControl(Node* from) {
    for (Node* n = from; n; n = n->parent())
        for (auto& c : n->components())
            if ((dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get())) && c->isActiveAndEnabled())
                return Handle<Component>(c.get());
    return {};
}

/// The handler behind `handle` while it can still hear events, or null.
PointerHandler* Live(const Handle<Component>& handle) {
    Component* c = handle.Resolve();
    return c && c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    engine_.AddModule(this);
}

EventSystem::~EventSystem() {
    engine_.RemoveModule(this);
}

EventSystem* EventSystem::GetOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->ModuleOrNull<EventSystem>() : nullptr;
}

EventSystem& EventSystem::Get() {
    EventSystem* current = GetOrNull();
    assert(current && "no event system");
    return *current;
}

std::vector<Node*> EventSystem::RaycastAll(Vec2 screen) const {
    return Raycast(screen, false);
}

Node* EventSystem::RaycastOrNull(Vec2 screen) const {
    auto hits = Raycast(screen, true);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUi() const {
    return RaycastOrNull(engine_.input().position()) != nullptr;
}

void EventSystem::OnAfterInput() {
    const Input& input = engine_.input();
    Vec2 p = input.position();
    bool pressed = input.pressedThisFrame();
    bool released = input.releasedThisFrame();
    if (pressed && released && input.held()) {
        // Released, then pressed again, since the last frame.
        _release(p);
        _press(p);
        return;
    }
    if (pressed) _press(p);
    if (released) {
        _release(p);
    } else if (pressing_ && input.held()) {
        _move(p);
    }
}

void EventSystem::_press(Vec2 screen) {
    Node* target = RaycastOrNull(screen);
    pressing_ = true;
    dragging_ = false;
    clickCancelled_ = false;
    pressPosition_ = lastPosition_ = screen;
    pressTarget_ = Handle<Node>(target);
    pressButton_ = Handle<Button>(NearestEnabled<Button>(target));
    downHandler_ = NearestHandler(target, false);
    dragHandler_ = NearestHandler(target, true);
    selected_ = NearestControl(target);
    if (PointerHandler* h = Live(downHandler_)) h->OnPointerDown({screen, screen, {}});
}

void EventSystem::_move(Vec2 screen) {
    if (!pressing_ || screen == lastPosition_) return;
    PointerEvent event{screen, pressPosition_, screen - lastPosition_};
    lastPosition_ = screen;
    if (!dragging_) {
        if (Distance(screen, pressPosition_) < PointerHandler::kDragThresholdPixels) return;
        PointerHandler* h = Live(dragHandler_);
        if (!h) return;
        dragging_ = true;
        clickCancelled_ = true;
        h->OnBeginDrag(event);
    }
    if (PointerHandler* h = Live(dragHandler_)) h->OnDrag(event);
}

void EventSystem::_release(Vec2 screen) {
    if (!pressing_) return;
    _move(screen);  // the last movement before the release
    Handle<Button> releaseButton(NearestEnabled<Button>(RaycastOrNull(screen)));
    // Listeners may press again or tear the UI down: clear the press before calling anyone.
    Handle<Button> pressedButton = pressButton_;
    Handle<Component> down = downHandler_;
    Handle<Component> drag = dragHandler_;
    bool wasDragging = dragging_;
    bool clicks = !clickCancelled_;
    pressing_ = dragging_ = clickCancelled_ = false;
    pressTarget_.Reset();
    pressButton_.Reset();
    downHandler_.Reset();
    dragHandler_.Reset();

    PointerEvent event{screen, pressPosition_, {}};
    if (PointerHandler* h = Live(down)) h->OnPointerUp(event);
    if (clicks && !pressedButton.id().IsNull() && pressedButton == releaseButton)
        if (Button* button = pressedButton.Resolve()) button->Click();
    if (wasDragging)
        if (PointerHandler* h = Live(drag)) h->OnEndDrag(event);
}

}  // namespace plovane
