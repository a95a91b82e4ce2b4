// Scene: the root nodes of one loaded scene, with its name and build index.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace plovane {

class Node;

/// The sky the renderer clears to; a scene value (map scenes switch it by map number).
struct SkyMaterial {
    std::string name;
    Color top{0.45f, 0.7f, 1.0f, 1};
    Color bottom{0.85f, 0.93f, 1.0f, 1};
};

class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    /// Adds a new root node; returns it.
    Node* CreateRoot(std::string name);
    void AdoptRoot(std::unique_ptr<Node> root, int index = -1);
    std::unique_ptr<Node> DetachRoot(Node* root);
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    int RootIndex(const Node* root) const;

    /// Depth-first search of the whole scene by node name, roots in order; null when none.
    Node* FindOrNull(std::string_view name) const;

    const SkyMaterial& sky() const { return sky_; }
    void SetSky(SkyMaterial sky) { sky_ = std::move(sky); }
    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g) { gravity_ = g; }

    /// The scene is being torn down: its nodes count as inactive from now on.
    bool isUnloading() const { return unloading_; }
    void _setUnloading() { unloading_ = true; }

  private:
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Node>> roots_;
    SkyMaterial sky_;
    Vec3 gravity_{0, -9.81f, 0};
    bool unloading_ = false;
};

}  // namespace plovane
