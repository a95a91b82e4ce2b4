/*
 * Owns the root nodes and keeps each root's scene in step with the list: adopting a node sets it,
 * detaching clears it and returns ownership. Lookups follow list order.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/scene/node.h"

namespace plovane {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

Node* Scene::CreateRoot(std::string name) {
    auto node = std::make_unique<Node>(std::move(name));
    Node* raw = node.get();
    AdoptRoot(std::move(node));
    return raw;
}

void Scene::AdoptRoot(std::unique_ptr<Node> root, int index) {
    root->_setScene(this);
    // A negative index or one past the end appends: with three roots, both -1 and 7 become 3.
    if (index < 0 || index > int(roots_.size())) index = int(roots_.size());
    roots_.insert(roots_.begin() + index, std::move(root));
}

std::unique_ptr<Node> Scene::DetachRoot(Node* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == root; });
    // Only roots are searched, so a child node gives null and stays where it is.
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    roots_.erase(it);
    owned->_setScene(nullptr);
    return owned;
}

int Scene::RootIndex(const Node* root) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == root) return int(i);
    return -1;
}

Node* Scene::FindOrNull(std::string_view name) const {
    for (auto& root : roots_)
        if (Node* found = root->FindInSubtreeOrNull(name)) return found;
    return nullptr;
}

}  // namespace plovane
