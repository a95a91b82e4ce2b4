// Model views in the frame description: a ModelView's target drawn inside its UI node's rectangle, as a shop
// shows the character and a stair piece. The target's active subtree is collected as the 3D pass collects
// (posed by the nearest Animator, the same light) but not culled, and framed by a camera of its own:
// it looks at the centre of the subtree's world bounds from `viewDirection`, far enough back that the
// bounds fill 80 % of the rectangle's height (or width, for a wide model). `spinDegreesPerSecond`
// orbits that camera about the vertical axis with the current engine's unscaled time
// (Time::unscaledTime(): the spin runs on while the game is paused), so that the model seems to
// turn about its up axis as a positive rotation would turn it. The sun keeps its place relative to
// this camera that it has relative to a camera looking down +z, as the runner's does: a model seen
// from the front is lit from the front, and a spinning one turns under a still light. No blob
// shadow: there is no ground.
// The main camera never draws a target (the 3D pass skips every subtree that is one).
#include <algorithm>
#include <cmath>

#include "frame/frame_describer.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/model_view.h"

namespace plovane {

namespace {
constexpr float kFill = 0.8f;  // of the rectangle the bounds fill, along the tighter axis
constexpr float kPi = 3.14159265f;

/// World to view space (x right, y up, z the distance ahead) for an eye at `eye` looking along
/// `forward` (unit) with `right` and `up` (unit, orthogonal).
Mat4 LookView(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
    Mat4 v;
    const Vec3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
        v.at(r, 0) = rows[r].x, v.at(r, 1) = rows[r].y, v.at(r, 2) = rows[r].z;
        v.at(r, 3) = -Vec3::Dot(rows[r], eye);
    }
    return v;
}
}  // namespace

void FrameDescriber::_collectModelViewTargets(const Scene& active, const Scene& persistent) {
    modelViewTargets_.clear();
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        const Node& node = canvas->node();
        if (node.scene() == &active || node.scene() == &persistent) _collectModelViewTargets(node);
    }
}

void FrameDescriber::_collectModelViewTargets(const Node& node) {
    // Inactive nodes too: a shop that is closed still owns its model, which stays out of the world.
    for (auto& component : node.components())
        if (auto* view = dynamic_cast<const ModelView*>(component.get()))
            if (const Node* target = view->targetOrNull()) modelViewTargets_.push_back(target);
    for (auto& child : node.children()) _collectModelViewTargets(*child);
}

bool FrameDescriber::_isModelViewTarget(const Node& node) const {
    return std::find(modelViewTargets_.begin(), modelViewTargets_.end(), &node) != modelViewTargets_.end();
}

void FrameDescriber::_parentWorldAndPose(const Node& node, Mat4& parentWorld, const Animator*& pose) {
    const Node* parent = node.parent();
    if (!parent) {
        parentWorld = Mat4{};
        pose = nullptr;
        return;
    }
    _parentWorldAndPose(*parent, parentWorld, pose);
    parentWorld = _drawnWorld(*parent, parentWorld, pose);
}

void FrameDescriber::_describeModelView(const ModelView& view, const UiFrame& frame) {
    const Node* target = view.targetOrNull();
    if (!target || !target->activeInHierarchy()) return;
    const Rect rect = frame.ScreenRect();
    int scissor[4];
    if (rect.width < 1 || rect.height < 1 || !_clipBox(rect, scissor)) return;

    const Eye mainEye = eye_;
    const Vec3 sun = mainEye.toLight;
    Mat4 parentWorld;
    const Animator* pose = nullptr;
    _parentWorldAndPose(*target, parentWorld, pose);
    cullToView_ = false;
    _collectSolids(*target, parentWorld, -1, pose, false);
    cullToView_ = true;
    players_.clear();  // nothing to cast a shadow on

    if (!solids_.empty()) {
        Vec3 lo = solids_[0].boundsMin, hi = solids_[0].boundsMax;
        for (const Solid& s : solids_) {
            lo = {std::min(lo.x, s.boundsMin.x), std::min(lo.y, s.boundsMin.y),
                  std::min(lo.z, s.boundsMin.z)};
            hi = {std::max(hi.x, s.boundsMax.x), std::max(hi.y, s.boundsMax.y),
                  std::max(hi.z, s.boundsMax.z)};
        }
        const Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;

        const ModelViewDef& def = view.def();
        const double seconds = Engine::HasCurrent() ? Time::Get().unscaledTime() : 0;
        const float spin = float(std::fmod(double(def.spinDegreesPerSecond) * seconds, 360.0));
        Vec3 toEye = (Quat::Euler({0, -spin, 0}) * def.viewDirection).Normalized();
        if (toEye.Length() == 0) toEye = {0, 0, 1};
        const Vec3 forward = -toEye;
        Vec3 right = Vec3::Cross({0, 1, 0}, forward);
        if (right.Length() < 1e-4f) right = Vec3::Cross({0, 0, 1}, forward);  // looking straight down or up
        right = right.Normalized();
        const Vec3 up = Vec3::Cross(forward, right);

        const float fov = std::clamp(def.fieldOfView, 1.0f, 170.0f);
        const float aspect = rect.width / rect.height;
        const float tanY = std::tan(fov * 0.5f * kPi / 180), tanX = tanY * aspect;
        // Back far enough that every corner of the bounds projects inside kFill of the rectangle.
        float distance = 0;
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 o{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                   corner & 4 ? half.z : -half.z};
            float towards = Vec3::Dot(o, toEye);
            distance = std::max({distance, towards + std::abs(Vec3::Dot(o, up)) / (kFill * tanY),
                                 towards + std::abs(Vec3::Dot(o, right)) / (kFill * tanX)});
        }
        const float radius = std::max(half.Length(), 1e-3f);
        distance = std::max(distance, radius * 1e-2f);
        eye_.near = std::max(radius * 1e-3f, (distance - radius) * 0.5f);
        eye_.far = distance + 2 * radius;
        eye_.view = LookView(centre + toEye * distance, right, up, forward);
        eye_.viewProjection = Mat4::Perspective(fov, aspect, eye_.near, eye_.far) * eye_.view;
        eye_.tanHalfFovY = tanY, eye_.tanHalfFovX = tanX;
        eye_.toLight = right * sun.x + up * sun.y + forward * sun.z;
        for (Solid& s : solids_) s.viewDepth = eye_.view.TransformPoint((s.boundsMin + s.boundsMax) * 0.5f).z;

        const int viewport[4] = {int(std::lround(rect.x)), int(std::lround(rect.y)),
                                 int(std::lround(rect.width)), int(std::lround(rect.height))};
        _addCamera(viewport, scissor, true);
        _item(PLV_UI_MODEL_VIEW).camera = uint32_t(cameras_.size() - 1);
    }

    solids_.clear();
    collectedBursts_.clear();
    eye_ = mainEye;
}

}  // namespace plovane
