// BoxCollider: a box-shaped collider of its node, in node-local units (the node's scale multiplies
// centre and size). On a node with a RigidBody a solid box is part of that body; elsewhere it is a
// static collider, which still follows its node when code moves it (a pooled step, a moved floor). A
// trigger pushes nothing: it reports overlaps as trigger entries. It joins the physics world when
// enabled and leaves when disabled; edits take effect at the next physics step.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct BoxColliderDef {
    Vec3 centre{};           // node-local
    Vec3 size{1, 1, 1};      // node-local units, full edge lengths
    bool isTrigger = false;  // reports overlaps, pushes nothing
};

class BoxCollider final : public Component {
  public:
    explicit BoxCollider(BoxColliderDef def = {});

    Vec3 centre() const { return def_.centre; }
    void SetCentre(Vec3 centre);
    Vec3 size() const { return def_.size; }
    void SetSize(Vec3 size);
    bool isTrigger() const { return def_.isTrigger; }
    void SetTrigger(bool trigger);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void _changed();

    BoxColliderDef def_;
};

}  // namespace plovane
