// ModelView: shows a 3D node (a model holder found by its path from the scene root) inside this UI
// node's rectangle, as a shop shows the character and the stair piece. The renderer draws the target's
// active subtree there, lit and posed as in the world, through a small camera of its own that frames the
// target's bounds from `viewDirection`, turned about the vertical axis by `spinDegreesPerSecond` × time;
// the main camera never draws a ModelView's target. Nothing is drawn while the target is missing.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct ModelViewDef {
    std::string target;               // path from a root of the node's scene ("SkinModel/Role/Model")
    Vec3 viewDirection{0, 0.25f, 1};  // from the model towards the camera, world axes
    float spinDegreesPerSecond = 0;   // 0: the model stands still
    float fieldOfView = 30;           // degrees, vertical
};

class ModelView final : public Component {
  public:
    explicit ModelView(ModelViewDef def = {}) : def_(std::move(def)) {}

    const ModelViewDef& def() const { return def_; }
    /// The node shown, or null while the path names nothing.
    Node* targetOrNull() const;

  private:
    ModelViewDef def_;
};

}  // namespace plovane
