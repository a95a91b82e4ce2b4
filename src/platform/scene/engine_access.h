// EngineAccess: the engine's lifecycle plumbing, for Node, Component, SceneManager and the routine frame
// allocator only (game code never includes this). Each call forwards to the engine's private member.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/engine.h"

namespace plovane {

class EngineAccess {
  public:
    /// Runs creation, then enable, for every active component of the subtrees; queues their start.
    static void Awaken(Engine& engine, Node& root) { engine._awaken(root); }
    static void Awaken(Engine& engine, const std::vector<Node*>& roots) { engine._awaken(roots); }
    /// Creation and enable of one component added to a live node.
    static void AwakenComponent(Engine& engine, Component& component) { engine._awakenComponent(component); }
    /// A subtree left the active hierarchy: disable callbacks, end routines and delayed calls.
    static void Deactivate(Engine& engine, Node& root) { engine._deactivate(root); }
    /// Runs every teardown callback of the subtree (scene unload).
    static void TearDown(Engine& engine, Node& root) { engine._tearDown(root); }
    static RoutineFramePool& RoutineFrames(Engine& engine) { return engine.frames_; }
    /// A component's OnEnable ran: its start may be due.
    static void NoteEnableDelivered(Engine& engine) { engine._noteEnableDelivered(); }

    /// Sets the node a component belongs to (when it is attached).
    static void Attach(Component& component, Node* node) { component.node_ = node; }
    /// Runs a registered operation of `component`; false when the name is unknown.
    static bool RunOperation(Component& component, const std::string& operation) {
        return component._runOperation(operation);
    }
};

}  // namespace plovane
