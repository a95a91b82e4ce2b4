// Node: a scene object with a name, a tag, a layer, an active flag, a transform, children and
// components. Parents own their children; a scene owns its root nodes. Destroy is deferred to the end of
// the frame (Engine), so a node stays readable for the rest of the frame in which it was destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cast.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/scene/component.h"
#include "platform/scene/node_watcher.h"

namespace plovane {

class Component;
class Scene;

class Node : public Object {
  public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        layer_ = layer;
        if (watcher_) watcher_->OnWatchedNodeChanged(*this);
    }

    // --- active state ---
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active (and not destroyed with its scene).
    bool activeInHierarchy() const;
    /// Components see enable/disable calls as the node's active-in-hierarchy state changes. Turning a
    /// node on runs its deferred build first, if it still has one.
    void SetActive(bool active);

    // --- built on first need ---
    /// Leaves this node's components and children to `build`, which runs once: just before the node is
    /// first turned on (SetActive(true)), or at EnsureBuilt(). Until then the node stands in for what
    /// it will hold with its name, tag, layer and placement; it should be off, so that nothing of it is
    /// drawn or awoken before it is built. A skin that may never be chosen costs one node, not its tree.
    void DeferBuild(std::function<void(Node&)> build);
    /// The same with a build that many stand-ins share (each of a template's instances).
    using SharedBuild = std::shared_ptr<const std::function<void(Node&)>>;
    void DeferBuild(SharedBuild build) { deferredBuild_ = std::move(build); }
    bool buildDeferred() const { return deferredBuild_ != nullptr; }
    /// The deferred build, to share with another stand-in of the same kind; null once built.
    const SharedBuild& sharedBuild() const { return deferredBuild_; }
    /// Runs the deferred build now, if there is one (before looking into a node that may be off).
    void EnsureBuilt();

    // --- hierarchy ---
    Node* parent() const { return parent_; }
    Scene* scene() const;
    int childCount() const { return int(children_.size()); }
    /// Child number `index`, or null out of range.
    Node* GetChildOrNull(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
    /// Moves this node under `newParent` (null: a root of its scene). With `worldPositionStays` the
    /// world placement is kept, otherwise the local one.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    /// Adds a new child node; returns it.
    Node* CreateChild(std::string name);
    /// The node at the slash path below this one ("Progress/Image"), or null.
    Node* FindOrNull(std::string_view path) const;
    /// The component T on the node at the slash path below this one, or null.
    template <class T>
    T* FindComponentOrNull(std::string_view path) const {
        Node* n = FindOrNull(path);
        return n ? n->GetComponent<T>() : nullptr;
    }
    /// Depth-first search of the subtree (this node included) by name, or null.
    Node* FindInSubtreeOrNull(std::string_view name);
    /// Path from the scene root, for messages ("Canvas/GamePlay/StartBtn").
    std::string PathForMessages() const;

    // --- transform (parent space for local values, world space otherwise) ---
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    /// World scale, ignoring any skew from rotated non-uniform parents.
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    /// Rotates this node about the world `axis` through the world `point` by `degrees`.
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    /// Counts every change of this node's world placement while the node is watched (physics teleports
    /// a body on change); a move of an ancestor skips the subtrees that hold no watched node.
    uint32_t transformVersion() const { return transformVersion_; }

    // --- components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        raw->typeKey_ = TypeKey<T>();
        raw->runsOnFrame_ = OverridesOnFrame<T>();
        raw->runsOnPhysicsStep_ = OverridesOnPhysicsStep<T>();
        _attachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCastOrNull<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    // --- engine side ---
    bool isDestroyed() const { return destroyed_; }
    /// Puts a built subtree under this node (the content loader), before its scene is live.
    void _adoptChild(std::unique_ptr<Node> child, int index = -1);
    /// At most one watcher (null: none); it must unset itself before it goes.
    void _setWatcher(NodeWatcher* watcher);
    NodeWatcher* _watcher() const { return watcher_; }

  private:
    // The engine and the scene run the lifecycle.
    friend class Engine;
    friend class Scene;

    void _setScene(Scene* scene) { scene_ = scene; }
    void _markDestroyed();
    std::unique_ptr<Node> _detachChild(Node* child);
    void _attachComponent(std::unique_ptr<Component> component);
    void _removeComponent(Component* component);
    /// Fires enable/disable on components after an active-in-hierarchy change.
    void _propagateActive(bool wasActive);
    void _touchTransform();
    /// Adds `delta` to the watched count of this node and of every ancestor.
    void _addWatched(int delta);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Node* parent_ = nullptr;  // the owner; valid while this node exists
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    uint32_t transformVersion_ = 0;
    NodeWatcher* watcher_ = nullptr;
    int watchedInSubtree_ = 0;  // nodes with a watcher here and below
    SharedBuild deferredBuild_;
};

}  // namespace plovane
