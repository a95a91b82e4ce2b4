/*
 * Drives the frame loop and delivers component callbacks in a fixed order. New components are
 * filed by _register, get OnCreate and OnEnable from the awaken methods, and get OnStart from
 * _runPendingStarts before physics or frame updates reach them. Destroy only queues;
 * _flushDestroyed does the teardown near the end of Frame. Callbacks may change the tree at any
 * point, so passes gather handles first and resolve each one just before use.
 */
#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/scene/component.h"
#include "platform/scene/engine_module.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween_manager.h"

namespace plovane {

namespace {
// The one process-wide entry point: the engine made last and still alive (see engine.h).
Engine* g_current = nullptr;

// Visits a node before its children, inactive ones included. It iterates the live vectors, so `fn`
// should only collect.
template <class Fn>
void ForEachComponentInSubtree(Node& root, Fn&& fn) {
    for (auto& c : root.components()) fn(*c);
    for (auto& child : root.children()) ForEachComponentInSubtree(*child, fn);
}

// Only components of nodes that are active in the hierarchy; an inactive subtree is skipped whole.
template <class Fn>
void ForEachActiveComponentInSubtree(Node& root, Fn&& fn) {
    // Looks at each node's own flag only, so the caller must check that the root's ancestors are
    // active.
    if (!root.activeSelf()) return;
    for (auto& c : root.components()) fn(*c);
    for (auto& child : root.children()) ForEachActiveComponentInSubtree(*child, fn);
}
}  // namespace

double RoutineClock::ScaledTime() {
    return g_current ? g_current->time().time() : 0;
}
double RoutineClock::UnscaledTime() {
    return g_current ? g_current->time().unscaledTime() : 0;
}
int64_t RoutineClock::Frame() {
    return g_current ? g_current->time().frameCount() : 0;
}

Engine::Engine()
    : tweens_(std::make_unique<TweenManager>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      previous_(g_current) {
    // Set last, so the previous engine is still the current one while the members are built.
    g_current = this;
}

Engine::~Engine() {
    // Tear the scenes down while this engine is still current, so callbacks see a working engine.
    scenes_.reset();
    tweens_->KillAll();
    // Module states go after the scenes (whose teardown still reads them), newest first.
    while (!states_.empty()) {
        // Moved out before it is destroyed, so a destructor that looks up states finds the list
        // whole and without this entry.
        OwnedState last = std::move(states_.back());
        states_.pop_back();
    }
    g_current = previous_;
}

void* Engine::_stateOrNull(const void* typeKey) const {
    for (const auto& owned : states_)
        if (owned.typeKey == typeKey) return owned.state.get();
    return nullptr;
}

void* Engine::_addState(const void* typeKey, void* state, void (*destroy)(void*)) {
    states_.push_back({typeKey, std::unique_ptr<void, void (*)(void*)>(state, destroy)});
    return state;
}

static std::vector<Handle<Component>>& AcquireScratch(
    std::vector<std::unique_ptr<std::vector<Handle<Component>>>>& pool, size_t& depth) {
    // Each nesting depth has its own list: an outer pass holds list 0 while a callback's pass
    // takes list 1. The lists sit behind unique_ptr, so growing the pool leaves references to them
    // valid.
    if (depth == pool.size()) pool.push_back(std::make_unique<std::vector<Handle<Component>>>());
    auto& list = *pool[depth++];
    list.clear();
    return list;
}

Engine::ScratchList::ScratchList(Engine& e) : list(AcquireScratch(e.scratch_, e.scratchDepth_)), engine_(e) {}

Engine& Engine::Current() {
    // Builds with NDEBUG drop this check, so code that may run without an engine must ask
    // HasCurrent first.
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

Engine* Engine::CurrentOrNull() {
    return g_current;
}

void Engine::RemoveModule(EngineModule* module) {
    modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

bool Engine::IsLive(const Node& node) const {
    Scene* scene = node.scene();
    if (!scene || scene->isUnloading() || !scenes_) return false;  // no scenes: the engine is going
    return scene == scenes_->activeScene() || scene == &scenes_->persistentScene();
}

template <class Fn>
void Engine::_forEachStarted(const std::vector<Handle<Component>>& pass, Fn&& fn) {
    // Components created during the pass join from the next pass on.
    const size_t count = pass.size();
    // Uses an index because a callback that adds a component can append to this same vector and
    // reallocate it.
    for (size_t i = 0; i < count; ++i) {
        Component* c = pass[i].Resolve();
        if (c && c->started_ && c->isActiveAndEnabled()) fn(*c);
    }
}

void Engine::_register(const Handle<Component>& h) {
    // The handle must resolve; callers register a component they have just reached, before its
    // OnCreate runs.
    Component& c = *h.Resolve();
    if (c.runsOnFrame_) framePass_.push_back(h);
    if (c.runsOnPhysicsStep_) stepPass_.push_back(h);
    toStart_.push_back(h);
    startsMayBeDue_ = true;
}

void Engine::Frame(float realSeconds) {
    const float dt = time_._beginFrame(realSeconds);

    // 1. input
    input_._beginFrame();
    for (auto* m : modules_) m->OnAfterInput();

    // 2. physics
    _runPendingStarts();
    // Starts run once, ahead of the step loop, so a component created inside a step gets no
    // physics step before the next frame.
    physicsAccumulator_ += dt;
    int steps = 0;
    // With a 0.02 s step, 0.05 s in the accumulator gives two steps and leaves 0.01 for the next
    // frame. The 1e-6 margin keeps float rounding from delaying a step that is due; it can leave a
    // tiny negative rest, which is reset to 0 below.
    while (physicsAccumulator_ >= Time::kFixedDeltaTime - 1e-6f && steps < Time::kMaxPhysicsStepsPerFrame) {
        _forEachStarted(stepPass_, [](Component& c) { c.OnPhysicsStep(); });
        for (auto* m : modules_) m->OnPhysicsStep(Time::kFixedDeltaTime);
        for (auto* m : modules_) m->OnAfterPhysicsStep();
        physicsAccumulator_ -= Time::kFixedDeltaTime;
        ++steps;
    }
    // A frame too long for eight steps drops its backlog instead of stepping on while time stands still.
    if (steps == Time::kMaxPhysicsStepsPerFrame || physicsAccumulator_ < 0) physicsAccumulator_ = 0;

    // 3. frame updates
    _runPendingStarts();
    _forEachStarted(framePass_, [](Component& c) { c.OnFrame(); });

    // 4. routines and delayed calls
    routines_.Tick(time_);

    // 5. tweens
    tweens_->Advance(time_.deltaTime(), time_.unscaledDeltaTime());

    // 6. destruction, then scene loads
    _flushDestroyed();
    scenes_->_endOfFrame();
    // A Destroy call made in these hooks waits for the next frame's flush.
    for (auto* m : modules_) m->OnEndOfFrame();

    // Forget components that are gone.
    auto gone = [](const Handle<Component>& h) { return !h.IsValid(); };
    // Runs after the flush, so handles that died in this frame go at once; the survivors keep
    // their creation order.
    framePass_.erase(std::remove_if(framePass_.begin(), framePass_.end(), gone), framePass_.end());
    stepPass_.erase(std::remove_if(stepPass_.begin(), stepPass_.end(), gone), stepPass_.end());
}

void Engine::_runPendingStarts() {
    if (toStart_.empty() || !startsMayBeDue_) return;
    // Cleared before the loop, so that a component created or enabled by an OnStart can raise it
    // again.
    startsMayBeDue_ = false;
    // Both lists keep their capacity: a component that stays disabled (a backpack piece's collider)
    // waits here every frame without an allocation.
    ScratchList scratch(*this);
    auto& pending = scratch.list;
    // Components queued during the loop land in toStart_ and not in the list being walked; they
    // wait for the next call.
    pending.swap(toStart_);
    for (auto& h : pending) {
        Component* c = h.Resolve();
        if (!c || c->started_ || c->destroyed_) continue;
        if (!c->isActiveAndEnabled()) {
            toStart_.push_back(h);  // starts when it is first enabled
            continue;
        }
        // Set before the callback, so a nested pass cannot start the component twice.
        c->started_ = true;
        c->OnStart();
    }
}

void Engine::_awakenComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        // Marked and filed before OnCreate, so an awaken pass set off by that callback does not
        // create it again.
        c.created_ = true;
        _register(Handle<Component>(&c));
        c.OnCreate();
    }
    // Tested after OnCreate, which may have disabled the component or turned its node off.
    if (c.enabled() && !c.enabledCalled_ && c.node().activeInHierarchy()) {
        c.enabledCalled_ = true;
        if (!c.started_) startsMayBeDue_ = true;
        c.OnEnable();
    }
}

void Engine::_awaken(Node* const* roots, size_t count) {
    // Every component of the subtrees is created before any is enabled.
    ScratchList scratch(*this);
    auto& all = scratch.list;
    for (size_t i = 0; i < count; ++i)
        if (Node* root = roots[i]; root->activeInHierarchy())
            ForEachActiveComponentInSubtree(*root,
                                            [&](Component& c) { all.push_back(Handle<Component>(&c)); });
    // State is checked again for each handle, since an earlier OnCreate may have created, removed
    // or deactivated this component. On reactivation, components created before skip this loop and
    // get only OnEnable.
    for (auto& h : all)
        if (Component* c = h.Resolve(); c && !c->created_ && c->node().activeInHierarchy()) {
            c->created_ = true;
            _register(h);
            c->OnCreate();
        }
    // For components A and B the order is A.OnCreate, B.OnCreate, A.OnEnable, B.OnEnable, so
    // OnEnable can rely on its neighbours being created.
    for (auto& h : all)
        if (Component* c = h.Resolve();
            c && c->enabled() && !c->enabledCalled_ && c->node().activeInHierarchy()) {
            c->enabledCalled_ = true;
            if (!c->started_) startsMayBeDue_ = true;
            c->OnEnable();
        }
}

void Engine::_disableComponent(Component& c) {
    // Cancels even when no OnDisable is due, because a component can own delayed calls without
    // having been enabled.
    routines_.CancelAll(c.id());
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void Engine::_deactivate(Node& root) {
    ScratchList scratch(*this);
    auto& all = scratch.list;
    // Walks inactive nodes too: the active-only walk would stop at a root whose own flag is
    // already off. enabledCalled_ then decides who gets OnDisable.
    ForEachComponentInSubtree(root, [&](Component& c) { all.push_back(Handle<Component>(&c)); });
    for (auto& h : all)
        if (Component* c = h.Resolve()) _disableComponent(*c);
}

void Engine::Destroy(Node* node) {
    if (!node || node->isDestroyed()) return;
    // Marked at once, so a second Destroy in the same frame returns early.
    node->_markDestroyed();
    destroyNodes_.push_back(Handle<Node>(node));
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // Nothing is marked here, so a component can be queued twice; the flush skips the repeat.
    destroyComponents_.push_back(Handle<Component>(component));
}

// Disables the whole subtree, then destroys its components, then reports its nodes. It frees no
// node itself; that is left to the caller.
void Engine::_tearDown(Node& root) {
    ScratchList scratch(*this);
    auto& all = scratch.list;
    ForEachComponentInSubtree(root, [&](Component& c) { all.push_back(Handle<Component>(&c)); });
    for (auto& h : all)
        if (Component* c = h.Resolve()) _disableComponent(*c);
    for (auto& h : all)
        if (Component* c = h.Resolve(); c && !c->destroyed_) {
            // Set before OnDestroy, so a Destroy call on this component from inside the callback
            // is ignored.
            c->destroyed_ = true;
            // A component whose node was never active had no OnCreate and so gets no OnDestroy.
            if (c->created_) c->OnDestroy();
            // Cancels a second time because OnDisable or OnDestroy may have scheduled new delayed
            // calls.
            routines_.CancelAll(c->id());
            tweens_->KillTarget(c->key());
        }
    std::vector<Node*> nodes;
    auto collect = [&](auto& self, Node& n) -> void {
        // Parents are listed before their children, so modules hear of the root first.
        nodes.push_back(&n);
        for (auto& child : n.children()) self(self, *child);
    };
    collect(collect, root);
    for (Node* n : nodes) {
        tweens_->KillTarget(n->key());
        for (auto* m : modules_) m->OnNodeDestroyed(*n);
    }
}

void Engine::_flushDestroyed() {
    // Callbacks may destroy more; loop until nothing is pending.
    while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
        std::vector<Handle<Component>> components;
        // Swapping leaves the member list empty for Destroy calls made by callbacks; the outer
        // loop picks those up in another round.
        components.swap(destroyComponents_);
        for (auto& h : components) {
            Component* c = h.Resolve();
            if (!c || c->destroyed_) continue;
            _disableComponent(*c);
            c->destroyed_ = true;
            if (c->created_) c->OnDestroy();
            routines_.CancelAll(c->id());
            tweens_->KillTarget(c->key());
            // Comes last because the node owns the component, and `c` must not be used once it is
            // removed.
            c->node()._removeComponent(c);
        }
        std::vector<Handle<Node>> nodes;
        nodes.swap(destroyNodes_);
        for (auto& h : nodes) {
            Node* n = h.Resolve();
            if (!n) continue;  // went with an ancestor
            _tearDown(*n);
            if (Node* parent = n->parent()) {
                parent->_detachChild(n);  // the returned owner frees the subtree
            } else if (Scene* scene = n->scene()) {
                scene->DetachRoot(n);
            }
        }
    }
}

}  // namespace plovane
