// Engine: one frame loop with its clocks, input, scenes, routines, tweens and modules.
//   1 input   2 physics steps (0.02 s, at most 8 a frame) with contacts after each step
//   3 frame updates   4 routines and delayed calls   5 tweens   6 destruction, then scene loads
//   7 render (the window front end, after Frame returns)
// Game code reaches the current engine through Engine::Current() (or Time::Get() and friends).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/input.h"
#include "platform/scene/routine_scheduler.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"

namespace plovane {

class Component;
class EngineModule;
class Node;
class TweenManager;

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine made last and still alive.
    static Engine& Current();
    static bool HasCurrent();

    Time& time() { return time_; }
    Input& input() { return input_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return *tweens_; }
    void AddModule(EngineModule* module) { modules_.push_back(module); }
    void RemoveModule(EngineModule* module);

    /// Runs one frame of `realSeconds` of real time.
    void Frame(float realSeconds);

    /// Destroys `node` and its subtree at the end of the frame.
    void Destroy(Node* node);
    /// Destroys one component at the end of the frame.
    void Destroy(Component* component);

    /// True when `node` belongs to the active or the persistent scene (component callbacks run).
    bool IsLive(const Node& node) const;

    // --- lifecycle plumbing used by Node, Component and SceneManager ---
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

  private:
    void _runPendingStarts();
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

    Time time_;
    Input input_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<EngineModule*> modules_;
    // Created components that override OnFrame / OnPhysicsStep, each in creation order; a component
    // with nothing to do in a pass costs that pass nothing.
    std::vector<Handle<Component>> framePass_;
    std::vector<Handle<Component>> stepPass_;
    std::vector<Handle<Component>> toStart_;  // created, first enable still to come
    std::vector<Handle<Node>> destroyNodes_;
    std::vector<Handle<Component>> destroyComponents_;
    float physicsAccumulator_ = 0;  // scaled seconds not yet stepped
    std::vector<std::unique_ptr<std::vector<Handle<Component>>>> scratch_;
    size_t scratchDepth_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace plovane
