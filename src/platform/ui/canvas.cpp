#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace plovane {

namespace {
// The engine's canvases enabled on an active node of a live scene (stale handles are pruned when read),
// and the draw order of the last ask, kept until a canvas comes or goes or the frame ends.
struct CanvasState {
    std::vector<Handle<Canvas>> enabled;
    uint64_t version = 0;  // bumped whenever a canvas comes or goes
    std::vector<Canvas*> drawOrder;
    std::vector<std::pair<Canvas*, std::vector<int>>> entries;
    uint64_t cachedVersion = ~uint64_t{0};
    int64_t cachedFrame = -1;
};

// Position in the scene hierarchy: scene (active first, then the one kept across loads), then the
// sibling index of every node from the root down. Later in this order draws later.
void HierarchyKey(const Node& node, std::vector<int>& key) {
    key.clear();  // keeps its capacity
    for (const Node* n = &node; n; n = n->parent()) key.push_back(n->GetSiblingIndex());
    Scene* scene = node.scene();
    bool persistent = scene == &Engine::Current().scenes().persistentScene();
    key.push_back(persistent ? 1 : 0);
    std::reverse(key.begin(), key.end());
}
}  // namespace

bool Canvas::IsRootCanvas() const {
    for (const Node* n = node().parent(); n; n = n->parent())
        if (n->GetComponent<Canvas>()) return false;
    return true;
}

UiFrame Canvas::frame() const {
    if (!IsRootCanvas()) return UiRect::LayOut(UiRect::FrameOf(*node().parent()), node());
    if (worldSpace_) {
        // Its own rectangle, in canvas units; where it stands in the world is its node's transform.
        UiFrame own = UiRect::LayOut(UiFrame{}, node());
        own.scale = {1, 1};
        return own;
    }
    float s = scaleFactor();
    Vec2 size = screenSize() * (1 / s);
    UiFrame frame;
    frame.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    frame.origin = screenSize() * 0.5f;
    frame.scale = {s, s};
    return frame;
}

void Canvas::OnEnable() {
    CanvasState& state = Engine::Current().state<CanvasState>();
    ++state.version;
    auto& canvases = state.enabled;
    if (std::find(canvases.begin(), canvases.end(), Handle<Canvas>(this)) == canvases.end())
        canvases.push_back(Handle<Canvas>(this));
}

void Canvas::OnDisable() {
    CanvasState& state = Engine::Current().state<CanvasState>();
    ++state.version;
    auto& canvases = state.enabled;
    canvases.erase(std::remove(canvases.begin(), canvases.end(), Handle<Canvas>(this)), canvases.end());
}

const std::vector<Canvas*>& Canvas::RootCanvasesInDrawOrder() {
    // Asked several times a frame (hit tests, drawing): the order is kept until a canvas comes or
    // goes or the frame ends, so a steady frame allocates nothing.
    static const std::vector<Canvas*> kNone;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return kNone;
    CanvasState& state = engine->state<CanvasState>();
    auto& result = state.drawOrder;
    auto& entries = state.entries;
    const int64_t frame = engine->time().frameCount();
    if (state.cachedVersion == state.version && state.cachedFrame == frame) return result;
    state.cachedVersion = state.version;
    state.cachedFrame = frame;

    auto& canvases = state.enabled;
    canvases.erase(std::remove_if(canvases.begin(), canvases.end(), [](auto& h) { return !h.IsValid(); }),
                   canvases.end());
    size_t used = 0;
    for (auto& h : canvases) {
        Canvas* c = h.Resolve();
        if (!c->isActiveAndEnabled() || c->node().isDestroyed() || !c->IsRootCanvas()) continue;
        if (!engine->IsLive(c->node())) continue;
        if (used == entries.size()) entries.emplace_back();
        entries[used].first = c;
        HierarchyKey(c->node(), entries[used].second);
        ++used;
    }
    std::sort(entries.begin(), entries.begin() + used, [](const auto& a, const auto& b) {
        if (a.first->sortOrder_ != b.first->sortOrder_) return a.first->sortOrder_ < b.first->sortOrder_;
        return a.second < b.second;
    });
    result.clear();
    for (size_t i = 0; i < used; ++i) result.push_back(entries[i].first);
    return result;
}

}  // namespace plovane
