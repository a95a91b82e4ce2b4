// NodeWatcher: told when a watched node's world placement or layer changes, or the node goes, so that a
// module that mirrors nodes (the physics world) visits only what changed instead of every node.
#pragma once

namespace plovane {

class Node;

class NodeWatcher {
  public:
    /// `node` moved (itself or through an ancestor), was rescaled, changed layer, or is being freed.
    virtual void OnWatchedNodeChanged(const Node& node) = 0;

  protected:
    ~NodeWatcher() = default;
};

}  // namespace plovane
