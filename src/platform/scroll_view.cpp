/*
 * Holds the content and viewport nodes as handles that are resolved again on each access, so no
 * raw node pointer is stored.
 */
#include "platform/scroll_view.h"

#include "platform/node.h"

namespace plovane {

// Provisional: accessors only; dragging, elasticity and inertia are still to come.
ScrollView::ScrollView(ScrollViewDef def) : def_(def) {}

void ScrollView::SetContent(Node* content) { content_ = Handle<Node>(content); }
// The fallback covers both a viewport never set and a handle that no longer resolves; content has
// no such fallback.
Node* ScrollView::viewportOrNull() const {
    Node* v = viewport_.Resolve();
    return v ? v : &node();
}
void ScrollView::SetViewport(Node* viewport) { viewport_ = Handle<Node>(viewport); }
float ScrollView::horizontalNormalizedPosition() const { return 0; }
void ScrollView::SetHorizontalNormalizedPosition(float) {}
void ScrollView::OnFrame() {}
void ScrollView::OnBeginDrag(const PointerEvent&) {}
void ScrollView::OnDrag(const PointerEvent&) {}
void ScrollView::OnEndDrag(const PointerEvent&) {}

}  // namespace plovane
