/*
 * Keeps a tree where child lists own nodes, parent_ points back up and only roots carry a scene.
 * World placement is not cached: it is worked out on demand by walking up the parents. Transform
 * setters end in _touchTransform, which reports to watchers. Changes of active state or parent
 * read activeInHierarchy first, make the change, then let _propagateActive compare and run the
 * lifecycle callbacks.
 */
#include "platform/scene/node.h"

#include <algorithm>

#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/engine_access.h"
#include "platform/scene/scene.h"

namespace plovane {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    if (watcher_) watcher_->OnWatchedNodeChanged(*this);
    // Children first, then components, so that no component outlives the node it points at.
    children_.clear();
    components_.clear();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->activeSelf_) return false;
        // The scene pointer sits on the root, so an unloading scene makes its whole tree count as
        // inactive.
        if (!n->parent_ && n->scene_ && n->scene_->isUnloading()) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    // For a node that is off, the build runs before the flag flips, so the components it attaches
    // are awoken together by _propagateActive, not singly.
    if (active && deferredBuild_) EnsureBuilt();
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    _propagateActive(was);
}

void Node::DeferBuild(std::function<void(Node&)> build) {
    deferredBuild_ = build ? std::make_shared<const std::function<void(Node&)>>(std::move(build)) : nullptr;
}

void Node::EnsureBuilt() {
    if (!deferredBuild_) return;
    // Taken first: a build that looks at its node sees it built, and a second call does nothing.
    SharedBuild build = std::move(deferredBuild_);
    (*build)(*this);
}

void Node::_propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    // Turning on a node under an inactive parent changes only its own flag; its callbacks wait
    // until the ancestors are on too.
    if (now == wasActive || !Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    if (!engine.IsLive(*this)) return;
    if (now)
        EngineAccess::Awaken(engine, *this);
    else
        EngineAccess::Deactivate(engine, *this);
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->scene_;
}

Node* Node::GetChildOrNull(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[index].get();
}

int Node::GetSiblingIndex() const {
    if (parent_) {
        for (size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this) return int(i);
        return -1;
    }
    return scene_ ? scene_->RootIndex(this) : 0;
}

void Node::SetSiblingIndex(int index) {
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        std::unique_ptr<Node> self = std::move(*it);
        siblings.erase(it);
        // The range is taken after removal, so the index is the final place: moving A in A, B, C
        // to 1 gives B, A, C.
        index = std::clamp(index, 0, int(siblings.size()));
        siblings.insert(siblings.begin() + index, std::move(self));
    } else if (scene_) {
        Scene* scene = scene_;
        std::unique_ptr<Node> self = scene->DetachRoot(this);
        index = std::clamp(index, 0, int(scene->roots().size()));
        scene->AdoptRoot(std::move(self), index);
    }
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never under its own subtree
    // World values, the active state and the target scene all depend on the current parent chain,
    // so they are read before the node is detached.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool was = activeInHierarchy();
    Scene* targetScene = newParent ? newParent->scene() : scene();

    std::unique_ptr<Node> self;
    if (parent_) {
        self = parent_->_detachChild(this);
    } else if (scene_) {
        self = scene_->DetachRoot(this);
    } else {
        return;  // a detached root is owned by its maker, not by a parent or a scene
    }
    if (newParent) {
        newParent->_adoptChild(std::move(self));
    } else if (targetScene) {
        targetScene->AdoptRoot(std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale: world scale 6 under a parent of 2 gives local 3. A
        // zero parent axis keeps the world value.
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)});
    } else {
        // The local values stay, but the world placement may have moved with the new parent, so
        // watchers must still hear of it.
        _touchTransform();
    }
    // Comes last, so that enable callbacks see the final parent and placement.
    _propagateActive(was);
}

Node* Node::CreateChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name));
    Node* raw = child.get();
    _adoptChild(std::move(child));
    return raw;
}

// Empty parts are skipped, so "A//B" equals "A/B" and an empty path gives this node. The first
// child with a matching name is followed without backtracking: a later twin that holds the rest of
// the path is not tried.
Node* Node::FindOrNull(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& c : current->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

Node* Node::FindInSubtreeOrNull(std::string_view name) {
    if (name_ == name) return this;
    // Each child's subtree is searched to the bottom before the next child, so a deep match under
    // the first child beats the second child itself.
    for (auto& c : children_)
        if (Node* found = c->FindInSubtreeOrNull(name)) return found;
    return nullptr;
}

std::string Node::PathForMessages() const {
    std::string path = name_;
    for (const Node* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

void Node::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    _touchTransform();
}
void Node::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    _touchTransform();
}
void Node::SetLocalScale(Vec3 s) {
    localScale_ = s;
    _touchTransform();
}

Vec3 Node::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Node::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Node::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Node::SetRotation(Quat world) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

Vec3 Node::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Node::TransformPoint(Vec3 local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position 3, local 1 becomes 5
    // in the parent's space.
    Vec3 p = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    // Undoes TransformPoint in reverse, outermost parent first: 5 becomes (5 - 3) / 2 = 1. An axis
    // of zero scale has no inverse and yields 0.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 unrotated = localRotation_.Inverse() * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

void Node::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::AngleAxis(degrees, axis);
    Vec3 pos = position();
    SetPosition(point + q * (pos - point));
    SetRotation(q * rotation());
}

void Node::_touchTransform() {
    ++transformVersion_;
    if (watcher_) watcher_->OnWatchedNodeChanged(*this);
    // Descends only where the count shows a watched node, so an unwatched child's version does not
    // move with its parent.
    for (auto& c : children_)
        if (c->watchedInSubtree_ > 0) c->_touchTransform();
}

void Node::_setWatcher(NodeWatcher* watcher) {
    // The count changes only between none and some; swapping one watcher for another leaves it
    // alone.
    if (!watcher_ != !watcher) _addWatched(watcher ? 1 : -1);
    watcher_ = watcher;
}

void Node::_addWatched(int delta) {
    if (delta == 0) return;
    for (Node* n = this; n; n = n->parent_) n->watchedInSubtree_ += delta;
}

void Node::_markDestroyed() {
    destroyed_ = true;
    for (auto& c : children_) c->_markDestroyed();
}

std::unique_ptr<Node> Node::_detachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // Takes the whole subtree's count off this node and its ancestors. The child keeps its own
    // count, which _adoptChild adds to the new chain.
    _addWatched(-owned->watchedInSubtree_);
    owned->parent_ = nullptr;
    return owned;
}

void Node::_adoptChild(std::unique_ptr<Node> child, int index) {
    child->parent_ = this;
    child->scene_ = nullptr;
    _addWatched(child->watchedInSubtree_);
    // Out of range, including the default -1, means append.
    if (index < 0 || index > int(children_.size())) index = int(children_.size());
    children_.insert(children_.begin() + index, std::move(child));
}

void Node::_attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    EngineAccess::Attach(*raw, this);
    components_.push_back(std::move(component));
    // Runs after the component is linked and stored, so its creation callbacks can already reach
    // it through the node. Elsewhere it waits for a later Awaken.
    if (Engine::HasCurrent() && activeInHierarchy() && Engine::Current().IsLive(*this))
        EngineAccess::AwakenComponent(Engine::Current(), *raw);
}

void Node::_removeComponent(Component* component) {
    // Erasing the owning pointer frees the component, so the caller's pointer dangles afterwards.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == component; }),
        components_.end());
}

}  // namespace plovane
