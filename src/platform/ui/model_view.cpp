/*
 * Resolves the target path afresh on each call, keeping no node pointer.
 */
#include "platform/ui/model_view.h"

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace plovane {

Node* ModelView::targetOrNull() const {
    const Scene* scene = node().scene();
    if (!scene || def_.target.empty()) return nullptr;
    std::string_view path = def_.target;
    // Without a slash this is the whole path.
    std::string_view first = path.substr(0, path.find('/'));
    for (auto& root : scene->roots()) {
        if (root->name() != first) continue;
        if (first.size() == path.size()) return root.get();
        // Roots can share a name, so a miss here tries the next.
        if (Node* found = root->FindOrNull(path.substr(first.size() + 1))) return found;
    }
    return nullptr;
}

}  // namespace plovane
