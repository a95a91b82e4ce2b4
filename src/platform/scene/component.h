// Component: behaviour attached to a node. Lifecycle, in order:
//   OnCreate      once, when its node is first active in a live scene (all nodes of a loaded scene
//                 exist by then; every component of the scene is created before any is started)
//   OnEnable      after creation and whenever the node becomes active again
//   OnStart       "first enable": once, before its first frame update or physics step
//   OnPhysicsStep / OnContactBegin / OnTriggerEnter / OnFrame   while active
//   OnDisable     when the node leaves the active hierarchy (also before destruction)
//   OnDestroy     once, at the end of the frame in which it (or its node) was destroyed
// Deactivating or destroying the node ends the routines and delayed calls the component owns.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/core/cast.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/scene/routine.h"

namespace plovane {

class Node;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    Node& node() const { return *node_; }
    Handle<Node> nodeHandle() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, on an active node, and not yet destroyed.
    bool isActiveAndEnabled() const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnContactBegin(Node& /*other*/) {}
    virtual void OnTriggerEnter(Node& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Runs `routine` now up to its first wait; the frame loop resumes it. Ends with this component.
    void StartRoutine(Routine routine);
    /// Ends every routine this component owns.
    void StopAllRoutines();

    /// Runs the operation registered under `operation` after `seconds` of scaled time.
    void Invoke(const std::string& operation, float seconds);
    /// Runs it after `seconds`, then every `repeatSeconds`.
    void InvokeRepeating(const std::string& operation, float seconds, float repeatSeconds);
    /// Cancels pending delayed calls of `operation` (every operation when empty).
    void CancelInvoke(const std::string& operation = "");
    bool IsInvoking(const std::string& operation) const;

    // --- lifecycle state, read-only (the engine keeps it) ---
    /// OnCreate has run.
    bool isCreated() const { return created_; }
    /// OnEnable has run and OnDisable has not run since.
    bool isEnableDelivered() const { return enabledCalled_; }
    /// Torn down: OnDestroy has run (or the component went with its scene).
    bool isDestroyed() const { return destroyed_; }
    /// Whether the frame-update and physics-step passes visit this component: only a class that
    /// overrides OnFrame / OnPhysicsStep has work there.
    bool runsOnFrame() const { return runsOnFrame_; }
    bool runsOnPhysicsStep() const { return runsOnPhysicsStep_; }
    /// TypeKey of this component's own class, stamped by Node::AddComponent.
    const void* typeKey() const { return typeKey_; }

  protected:
    /// Makes `operation` callable by name through Invoke.
    void RegisterOperation(const std::string& operation, std::function<void()> body);

  private:
    // The engine runs the lifecycle; Node files a new component in the passes its class needs.
    friend class Engine;
    friend class EngineAccess;
    friend class Node;

    /// Runs a registered operation; false when the name is unknown.
    bool _runOperation(const std::string& operation);

    Node* node_ = nullptr;  // the owner; valid while this component exists
    const void* typeKey_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    bool destroyed_ = false;
    bool runsOnFrame_ = true;
    bool runsOnPhysicsStep_ = true;
    std::unordered_map<std::string, std::function<void()>> operations_;
};

/// True unless T inherits Component's empty OnFrame (a hidden override counts as one).
template <class T>
constexpr bool OverridesOnFrame() {
    if constexpr (requires { &T::OnFrame; })
        return !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    else
        return true;
}

/// True unless T inherits Component's empty OnPhysicsStep.
template <class T>
constexpr bool OverridesOnPhysicsStep() {
    if constexpr (requires { &T::OnPhysicsStep; })
        return !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
    else
        return true;
}

/// `c` as a T, or null, as a dynamic_cast gives. For a final T (no class derives from it) it compares
/// the type key stamped when the component was added: one pointer compare.
template <class T, class From>
T* ComponentCastOrNull(From* c) {
    if constexpr (std::is_final_v<T>) {
        return c && c->typeKey() == TypeKey<T>() ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace plovane
