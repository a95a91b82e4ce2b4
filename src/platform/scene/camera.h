// Camera: a perspective view from its node, looking along the node's forward (+z), up its +y, right
// along +x. The renderer draws the 3D scene through the main camera; game code projects world points
// to screen pixels (origin bottom-left) for UI that follows the world.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct CameraDef {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;   // units from the camera
    float farClip = 1000;    // units from the camera
};

class Camera final : public Component {
  public:
    explicit Camera(const CameraDef& def = {}) : def_(def) {}

    /// The first enabled camera on an active node of a live scene tagged "MainCamera", else the first
    /// such camera of any tag (in the order they were enabled), else null. Asks the current engine;
    /// null with no engine.
    static Camera* MainOrNull();

    float fieldOfView() const { return def_.fieldOfView; }
    void SetFieldOfView(float degrees) { def_.fieldOfView = degrees; }
    float nearClip() const { return def_.nearClip; }
    float farClip() const { return def_.farClip; }
    void SetFarClip(float units) { def_.farClip = units; }

    /// The screen the camera draws to, pixels (the canvases' screen size).
    Vec2 screenSize() const;
    /// Width over height of the screen.
    float aspect() const;
    /// `world` in the camera's own space: x right, y up, z the distance ahead (units; negative behind).
    Vec3 WorldToViewPoint(Vec3 world) const;
    /// `world` projected to screen pixels, origin bottom-left; a point straight ahead lands on the
    /// centre. Points behind the camera come out mirrored through the centre.
    Vec2 WorldToScreenPoint(Vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    CameraDef def_;
};

}  // namespace plovane
