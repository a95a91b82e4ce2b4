// A piece of the engine that hooks into the frame loop (physics world, UI event system). Hooks run in
// the order the modules were added.
#pragma once

namespace plovane {

class Node;

class EngineModule {
  public:
    virtual ~EngineModule() = default;
    /// Step 1, after the pointer is latched.
    virtual void OnAfterInput() {}
    /// Step 2, once per physics step, after every component's physics step.
    virtual void OnPhysicsStep(float /*seconds*/) {}
    /// Step 2, right after OnPhysicsStep: contact callbacks go out here.
    virtual void OnAfterPhysicsStep() {}
    /// Step 6, before a node's subtree is freed.
    virtual void OnNodeDestroyed(Node& /*node*/) {}
    /// Step 6, after destruction and scene loads.
    virtual void OnEndOfFrame() {}
};

}  // namespace plovane
