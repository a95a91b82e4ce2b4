// MeshRenderer: a simple solid drawn at its node — a box, cylinder, sphere or capsule that fills a box
// of `size` around `centre` (node-local units, so the node's scale applies on top), in one flat colour
// lit by the scene's light. Render data only: the window renderer reads it, game code sets it.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

/// The solids a MeshRenderer can draw; each fills the box of its size, upright along local y.
enum class MeshShape {
    Box,
    Cylinder,  // round in x and z
    Sphere,    // an ellipsoid when the size is not uniform
    Capsule,   // radius min(size.x, size.z) / 2, total height size.y
};

struct MeshRendererDef {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};  // node-local units
    Vec3 centre{};       // node-local units, centre of the solid from the node's origin
    Color color{1, 1, 1, 1};
    bool castsShadow = true;  // counts towards the blob shadow of the node it sits under
};

class MeshRenderer final : public Component {
  public:
    explicit MeshRenderer(const MeshRendererDef& def = {}) : def_(def) {}

    MeshShape shape() const { return def_.shape; }
    void SetShape(MeshShape shape) { def_.shape = shape; }
    Vec3 size() const { return def_.size; }
    void SetSize(Vec3 size) { def_.size = size; }
    Vec3 centre() const { return def_.centre; }
    void SetCentre(Vec3 centre) { def_.centre = centre; }
    Color color() const { return def_.color; }
    void SetColor(Color color) { def_.color = color; }
    bool castsShadow() const { return def_.castsShadow; }

  private:
    MeshRendererDef def_;
};

}  // namespace plovane
