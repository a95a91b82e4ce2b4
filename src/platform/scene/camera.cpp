/*
 * Finds the camera to draw with and projects world points to its screen. Cameras list themselves
 * in a per-engine state on OnEnable and leave it on OnDisable, and MainOrNull picks from that list
 * on each call. Projection goes from world to view space by the node's placement, then to pixels
 * by field of view and screen size.
 */
#include "platform/scene/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/screen.h"

namespace plovane {

namespace {
// The engine's cameras enabled on active nodes, in the order they were enabled; stale handles are
// pruned when read.
struct EnabledCameras {
    std::vector<Handle<Camera>> list;
};
std::vector<Handle<Camera>>& Enabled(Engine& engine) {
    return engine.state<EnabledCameras>().list;
}

bool IsUsable(const Camera& camera) {
    return camera.isActiveAndEnabled() && !camera.node().isDestroyed() && Engine::HasCurrent() &&
           Engine::Current().IsLive(camera.node());
}
}  // namespace

Camera* Camera::MainOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    auto& cameras = Enabled(*engine);
    // Dead handles must go first, because the loop below dereferences what Resolve returns without
    // a null check.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](auto& h) { return !h.IsValid(); }),
                  cameras.end());
    Camera* first = nullptr;
    for (auto& h : cameras) {
        Camera* c = h.Resolve();
        if (!IsUsable(*c)) continue;
        if (c->node().CompareTag("MainCamera")) return c;
        // Only remembered: a tagged camera later in the list still wins.
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() {
    auto& cameras = Enabled(Engine::Current());
    if (std::find(cameras.begin(), cameras.end(), Handle<Camera>(this)) == cameras.end())
        cameras.push_back(Handle<Camera>(this));
}

void Camera::OnDisable() {
    auto& cameras = Enabled(Engine::Current());
    cameras.erase(std::remove(cameras.begin(), cameras.end(), Handle<Camera>(this)), cameras.end());
}

Vec2 Camera::screenSize() const {
    return Screen::size();
}

float Camera::aspect() const {
    Vec2 s = screenSize();
    // A screen without height counts as square, which avoids dividing by zero.
    return s.y > 0 ? s.x / s.y : 1;
}

Vec3 Camera::WorldToViewPoint(Vec3 world) const {
    return node().rotation().Inverse() * (world - node().position());
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 view = WorldToViewPoint(world);
    Vec2 screen = screenSize();
    // Perspective divide by the distance ahead; a point on the camera plane has no projection.
    float depth = std::abs(view.z) > 1e-6f ? view.z : 1e-6f;
    // For a 90 degree view on an 800 by 600 screen tanHalf is 1, so view point (1, 0, 2) gives
    // ndcX 0.375 and lands on pixel (550, 300).
    float tanHalf = std::tan(def_.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    float ndcX = view.x / (depth * tanHalf * aspect());
    float ndcY = view.y / (depth * tanHalf);
    return {(ndcX * 0.5f + 0.5f) * screen.x, (ndcY * 0.5f + 0.5f) * screen.y};
}

}  // namespace plovane
