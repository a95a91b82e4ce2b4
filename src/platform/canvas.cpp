#include "platform/canvas.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace plovane {

namespace {
// Canvases that are enabled on an active node of a live scene; stale handles are pruned when read.
std::vector<Handle<Canvas>>& Enabled() {
    static std::vector<Handle<Canvas>> canvases;
    return canvases;
}

// Position in the scene hierarchy: scene (active first, then the one kept across loads), then the
// sibling index of every node from the root down. Later in this order draws later.
std::vector<int> HierarchyKey(const Node& node) {
    std::vector<int> key;
    for (const Node* n = &node; n; n = n->parent()) key.push_back(n->GetSiblingIndex());
    Scene* scene = node.scene();
    bool persistent = Engine::HasCurrent() && scene == &Engine::Current().scenes().persistentScene();
    key.push_back(persistent ? 1 : 0);
    std::reverse(key.begin(), key.end());
    return key;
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
    Vec2 size = screenSize_ * (1 / s);
    UiFrame frame;
    frame.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    frame.origin = screenSize_ * 0.5f;
    frame.scale = {s, s};
    return frame;
}

void Canvas::OnEnable() {
    auto& canvases = Enabled();
    if (std::find(canvases.begin(), canvases.end(), Handle<Canvas>(this)) == canvases.end())
        canvases.push_back(Handle<Canvas>(this));
}

void Canvas::OnDisable() {
    auto& canvases = Enabled();
    canvases.erase(std::remove(canvases.begin(), canvases.end(), Handle<Canvas>(this)), canvases.end());
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    auto& canvases = Enabled();
    canvases.erase(std::remove_if(canvases.begin(), canvases.end(), [](auto& h) { return !h.IsValid(); }),
                   canvases.end());
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Entry> entries;
    for (auto& h : canvases) {
        Canvas* c = h.Resolve();
        if (!c->isActiveAndEnabled() || c->node().isDestroyed() || !c->IsRootCanvas()) continue;
        if (!Engine::HasCurrent() || !Engine::Current().IsLive(c->node())) continue;
        entries.push_back({c, HierarchyKey(c->node())});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortOrder_ != b.canvas->sortOrder_) return a.canvas->sortOrder_ < b.canvas->sortOrder_;
        return a.key < b.key;
    });
    std::vector<Canvas*> result;
    result.reserve(entries.size());
    for (auto& e : entries) result.push_back(e.canvas);
    return result;
}

}  // namespace plovane
