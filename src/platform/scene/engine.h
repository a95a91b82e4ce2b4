// Engine: one frame loop with its clocks, input, scenes, routines, tweens and modules.
//   1 input   2 physics steps (0.02 s, at most 8 a frame) with contacts after each step
//   3 frame updates   4 routines and delayed calls   5 tweens   6 destruction, then scene loads
//   7 render (the window front end, after Frame returns)
// Game code reaches the current engine through Engine::Current() (or Time::Get() and friends).
//
// The engine owns every piece of the engine layer's mutable state: its clocks, scenes, routines and
// tweens as members, and each higher module's state (prefs store, event log, UI strings, enabled
// cameras and canvases, the random sequence, the screen size …) as an engine state made on first use.
// A new Engine is a clean world. The one process-wide entry point is the current-engine pointer behind
// Current(); besides it only the object registry's slot table is process-wide (see object.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/cast.h"
#include "platform/core/handle.h"
#include "platform/core/random_stream.h"
#include "platform/scene/input.h"
#include "platform/scene/routine_frame_pool.h"
#include "platform/scene/routine_scheduler.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"

namespace plovane {

class Component;
class EngineModule;
class Node;
class TweenManager;

class Engine {
    struct OwnedState;

  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine made last and still alive: the one process-wide entry point of the engine layer.
    /// Engines nest (a test may make one inside another); destroying one makes the previous current.
    static Engine& Current();
    static bool HasCurrent();
    /// Current(), or null when no engine is alive.
    static Engine* CurrentOrNull();

    Time& time() { return time_; }
    Input& input() { return input_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return *tweens_; }
    /// The random sequence every draw of the game comes from (Random forwards here).
    RandomStream& random() { return random_; }
    void AddModule(EngineModule* module) { modules_.push_back(module); }
    void RemoveModule(EngineModule* module);
    /// The module of type T added last and still in, or null.
    template <class T>
    T* ModuleOrNull() const {
        for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
            if (auto* m = CastOrNull<T>(*it)) return m;
        return nullptr;
    }

    /// This engine's one T (a module's state: the prefs store, the event log, the enabled cameras …),
    /// default-made on first use. States go when the engine goes, after its scenes, newest first.
    template <class T>
    T& state() {
        if (void* found = _stateOrNull(TypeKey<T>())) return *static_cast<T*>(found);
        return *static_cast<T*>(_addState(TypeKey<T>(), new T(), [](void* p) { delete static_cast<T*>(p); }));
    }
    /// This engine's T if it was made, else null.
    template <class T>
    T* stateOrNull() const {
        return static_cast<T*>(_stateOrNull(TypeKey<T>()));
    }

    /// Runs one frame of `realSeconds` of real time.
    void Frame(float realSeconds);

    /// Destroys `node` and its subtree at the end of the frame.
    void Destroy(Node* node);
    /// Destroys one component at the end of the frame.
    void Destroy(Component* component);

    /// True when `node` belongs to the active or the persistent scene (component callbacks run).
    bool IsLive(const Node& node) const;

  private:
    // Lifecycle plumbing: Node, Component and SceneManager reach it through EngineAccess.
    friend class EngineAccess;

    /// Runs creation, then enable, for every active component of the subtree; queues their start.
    void _awaken(Node& root) {
        Node* one = &root;
        _awaken(&one, 1);
    }
    void _awaken(const std::vector<Node*>& roots) { _awaken(roots.data(), roots.size()); }
    void _awaken(Node* const* roots, size_t count);
    void _awakenComponent(Component& component);
    /// A subtree left the active hierarchy: disable callbacks, end routines and delayed calls.
    void _deactivate(Node& root);
    void _disableComponent(Component& component);
    /// Runs every teardown callback of the subtree and frees it (scene unload, flush).
    void _tearDown(Node& root);
    void _flushDestroyed();

    void* _stateOrNull(const void* typeKey) const;
    void* _addState(const void* typeKey, void* state, void (*destroy)(void*));
    void _runPendingStarts();
    void _noteEnableDelivered() { startsMayBeDue_ = true; }
    /// Files a newly created component in the passes it has work in.
    void _register(const Handle<Component>& component);
    template <class Fn>
    static void _forEachStarted(const std::vector<Handle<Component>>& pass, Fn&& fn);

    /// A cleared list for one lifecycle pass; passes nest (callbacks activate nodes), so each depth has
    /// its own list, kept with its capacity so that pool reuse allocates nothing.
    class ScratchList {
      public:
        explicit ScratchList(Engine& e);
        ~ScratchList() { --engine_.scratchDepth_; }
        std::vector<Handle<Component>>& list;

      private:
        Engine& engine_;
    };

    struct OwnedState {
        const void* typeKey;  // TypeKey of the state's class
        std::unique_ptr<void, void (*)(void*)> state;
    };

    Time time_;
    Input input_;
    RandomStream random_;
    RoutineFramePool frames_;         // before routines_, so it outlives every routine the scheduler holds
    std::vector<OwnedState> states_;  // in the order they were made
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<EngineModule*> modules_;
    // Created components that override OnFrame / OnPhysicsStep, each in creation order; a component
    // with nothing to do in a pass costs that pass nothing.
    std::vector<Handle<Component>> framePass_;
    std::vector<Handle<Component>> stepPass_;
    std::vector<Handle<Component>> toStart_;  // created, first enable still to come
    // A component was filed, or one not yet started had an enable delivered, since toStart_ was last
    // looked through: only then can one of its waiting components start (a carried piece's collider
    // waits for good; a pooled step enabled again was started long ago and starts nothing).
    bool startsMayBeDue_ = false;
    std::vector<Handle<Node>> destroyNodes_;
    std::vector<Handle<Component>> destroyComponents_;
    float physicsAccumulator_ = 0;  // scaled seconds not yet stepped
    std::vector<std::unique_ptr<std::vector<Handle<Component>>>> scratch_;
    size_t scratchDepth_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace plovane
