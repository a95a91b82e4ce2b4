// The 3D part of the frame description: solids through the main camera, blob shadows under the player.
#include <algorithm>
#include <cmath>

#include "frame/frame_describer.h"
#include "platform/scene/animator.h"
#include "platform/scene/camera.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"

namespace plovane {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kShadowAlpha = 0.42f;   // right under the feet
constexpr float kShadowFadeHeight = 5;  // units above the ground at which it is gone
constexpr float kShadowLift = 0.02f;    // above the ground, units (no fighting with it)

/// The sun stands as a default scene light does: 50° down, turned 30° to the left.
Vec3 SunToLight() {
    // Euler turns +z into the direction the light travels; the minus sign flips it to point from a
    // surface towards the sun, which is what toLight holds.
    return -(Quat::Euler({50, -30, 0}) * Vec3{0, 0, 1});
}

Vec3 Abs(Vec3 a) {
    return {std::abs(a.x), std::abs(a.y), std::abs(a.z)};
}
Vec3 Min(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Max(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

/// The mesh of `shape` at `size`: capsules differ by how tall they are for their width, in tenths.
uint32_t MeshOf(MeshShape shape, Vec3 size) {
    switch (shape) {
        case MeshShape::Box:
            return PLV_MESH_BOX;
        case MeshShape::Cylinder:
            return PLV_MESH_CYLINDER;
        case MeshShape::Sphere:
            return PLV_MESH_SPHERE;
        case MeshShape::Capsule:
            break;
    }
    // The narrower of x and z counts as the width, and the floor keeps a flat capsule from
    // dividing by zero.
    float diameter = std::max(1e-6f, std::min(std::abs(size.x), std::abs(size.z)));
    // A capsule 0.5 wide and 1.2 tall gives 10 * 1.2 / 0.5 = 24 tenths. One shorter than its width
    // still gets 10, and anything beyond twenty widths gets 200.
    int tenths = std::clamp(int(std::lround(10 * std::abs(size.y) / diameter)), 10, 200);
    return PLV_MESH_ID(PLV_MESH_CAPSULE, tenths);
}

PlvColor Plain(Color c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

void FrameDescriber::_describe3D(const Scene& active, const Scene& persistent) {
    solids_.clear();
    players_.clear();
    collectedBursts_.clear();
    haveCamera_ = false;
    fogColor_ = active.sky().bottom;
    Camera* camera = Camera::MainOrNull();
    // Must run before the scene walk below, since _isModelViewTarget looks nodes up in this list.
    // It also runs when there is no main camera.
    _collectModelViewTargets(active, persistent);
    if (!camera) return;
    const Node& eye = camera->node();
    float aspect = screen_.x / screen_.y;
    eye_.toLight = SunToLight();
    eye_.near = camera->nearClip(), eye_.far = camera->farClip();
    // World to eye space: the eye moves to the origin, then its rotation is undone. The node's
    // scale is not used, so z in this space stays a distance ahead in world units.
    eye_.view = Mat4::Rotation(eye.rotation().Inverse()) * Mat4::Translation(-eye.position());
    eye_.viewProjection = Mat4::Perspective(camera->fieldOfView(), aspect, eye_.near, eye_.far) * eye_.view;
    // Half the vertical angle, in radians: a field of view of 60° gives tan 30° = 0.577, and an
    // aspect of 0.5 then makes the horizontal one 0.289.
    eye_.tanHalfFovY = std::tan(camera->fieldOfView() * 0.5f * kPi / 180);
    eye_.tanHalfFovX = eye_.tanHalfFovY * aspect;
    haveCamera_ = true;

    for (const Scene* scene : {&active, &persistent})
        for (auto& root : scene->roots())
            if (root->activeSelf() && !_isModelViewTarget(*root))
                _collectSolids(*root, Mat4{}, -1, nullptr, false);
    const int viewport[4] = {0, 0, int(screen_.x), int(screen_.y)}, none[4] = {0, 0, 0, 0};
    _addCamera(viewport, none, false);
    frame_.hasMainCamera = 1;
}

// Turns whatever _collectSolids gathered, seen through eye_, into one camera that refers to ranges
// of the shared mesh, shadow and burst arrays. Both must be filled beforehand; the gathered lists
// are empty afterwards, ready for the next camera.
PlvCamera& FrameDescriber::_addCamera(const int viewport[4], const int scissor[4], bool clearDepth) {
    auto translucent = [](const Solid& s) { return s.color.a < 0.999f; };
    // Opaque solids must form an unbroken run at the front: opaqueCount describes that run to the
    // renderer, and the ground search below scans only it.
    auto firstTranslucent =
        std::stable_partition(solids_.begin(), solids_.end(), [&](auto& s) { return !translucent(s); });
    // Near opaque solids first so the far ones fail the depth test early; translucent ones far first.
    std::sort(solids_.begin(), firstTranslucent, [](auto& a, auto& b) { return a.viewDepth < b.viewDepth; });
    std::sort(firstTranslucent, solids_.end(), [](auto& a, auto& b) { return a.viewDepth > b.viewDepth; });
    const size_t opaqueCount = size_t(firstTranslucent - solids_.begin());

    PlvCamera& c = cameras_.emplace_back();
    std::copy(eye_.view.m, eye_.view.m + 16, c.view.m);
    std::copy(eye_.viewProjection.m, eye_.viewProjection.m + 16, c.viewProjection.m);
    c.toLight[0] = eye_.toLight.x, c.toLight[1] = eye_.toLight.y, c.toLight[2] = eye_.toLight.z;
    c.fog = Plain(fogColor_);
    std::copy(viewport, viewport + 4, c.viewport);
    std::copy(scissor, scissor + 4, c.scissor);
    c.clearDepth = clearDepth ? 1 : 0;
    // Read before the loop appends, so it marks where this camera's meshes begin after those of
    // earlier cameras.
    c.firstMesh = uint32_t(meshes_.size());
    c.meshCount = uint32_t(solids_.size());
    c.opaqueCount = uint32_t(opaqueCount);
    for (const Solid& s : solids_) {
        PlvMeshInstance& m = meshes_.emplace_back();
        m.mesh = s.mesh;
        std::copy(s.model.m, s.model.m + 16, m.model.m);
        m.color = Plain(s.color);
    }

    c.firstShadow = uint32_t(shadows_.size());
    for (size_t p = 0; p < players_.size(); ++p) {
        const Player& player = players_[p];
        Vec3 feet = player.feet;
        float radius = 0.45f;  // units; a player with no solids of its own
        // The round shadow takes half the wider horizontal extent: a footprint of 0.6 by 0.9 gives
        // a radius of 0.45.
        if (player.footprintMin.x <= player.footprintMax.x)
            radius = 0.5f * std::max(player.footprintMax.x - player.footprintMin.x,
                                     player.footprintMax.z - player.footprintMin.z);
        // The ground: the highest top of an opaque solid below the feet that is not the player's own.
        float ground = -1e30f;
        // Only solids that survived culling are here. If none qualifies, ground stays hugely
        // negative, the fade drops below zero and the player gets no shadow.
        for (size_t i = 0; i < opaqueCount; ++i) {
            const Solid& s = solids_[i];
            // The test uses world-aligned bounds, so a tilted solid counts at its highest point.
            // The 0.1 allowance keeps a step as ground when the feet sink slightly into it.
            if (s.player == int(p) || feet.x < s.boundsMin.x || feet.x > s.boundsMax.x ||
                feet.z < s.boundsMin.z || feet.z > s.boundsMax.z || s.boundsMax.y > feet.y + 0.1f)
                continue;
            ground = std::max(ground, s.boundsMax.y);
        }
        float height = feet.y - ground;
        // At 2.5 units up the fade is 0.5, so alpha is 0.21 and the blob is 1.375 times its width
        // on the ground. Clamping the height at zero stops sunken feet from making it darker than
        // kShadowAlpha.
        float fade = 1 - std::max(height, 0.0f) / kShadowFadeHeight;
        if (fade <= 0) continue;  // over a gap, or high in the air
        float diameter = 2 * radius * (1 + 0.15f * std::max(height, 0.0f));
        Mat4 model =
            Mat4::Translation({feet.x, ground + kShadowLift, feet.z}) * Mat4::Scale({diameter, 1, diameter});
        PlvShadow& shadow = shadows_.emplace_back();
        std::copy(model.m, model.m + 16, shadow.model.m);
        shadow.alpha = kShadowAlpha * fade;
    }
    // Counted by difference, because players without a visible shadow add no entry.
    c.shadowCount = uint32_t(shadows_.size()) - c.firstShadow;
    c.firstBurst = uint32_t(bursts_.size());
    c.burstCount = uint32_t(collectedBursts_.size());
    bursts_.insert(bursts_.end(), collectedBursts_.begin(), collectedBursts_.end());
    // Solids hold indices into players_, so the two lists are emptied together.
    solids_.clear();
    players_.clear();
    collectedBursts_.clear();
    return c;
}

// `pose` is both input and output: an enabled Animator on this node replaces the inherited one,
// while a disabled one leaves it in force. The offset is multiplied on the right, so it acts in
// the node's own space, and children inherit it through the returned matrix.
Mat4 FrameDescriber::_drawnWorld(const Node& node, const Mat4& parentWorld, const Animator*& pose) {
    Mat4 world = parentWorld * Mat4::TRS(node.localPosition(), node.localRotation(), node.localScale());
    const Animator* own = node.GetComponent<Animator>();
    if (own && own->enabled())
        pose = own;
    else
        own = nullptr;
    if (pose) world = world * _poseOffset(*pose, node, own != nullptr);
    return world;
}

// Walks the subtree depth first. `player`, `pose` and the canvas flag are passed by value, so what
// one branch sets reaches its descendants but not its siblings.
void FrameDescriber::_collectSolids(const Node& node, const Mat4& parentWorld, int player,
                                    const Animator* pose, bool underScreenCanvas) {
    Mat4 world = _drawnWorld(node, parentWorld, pose);
    if (node.CompareTag("Player")) {
        // The feet are the node's drawn origin, so any lift from the pose is included.
        players_.push_back({world.TransformPoint({0, 0, 0})});
        player = int(players_.size()) - 1;
    }
    // A nested canvas keeps the flag of the root above it. The flag holds back only particle
    // bursts; meshes are collected either way.
    if (const Canvas* canvas = node.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        underScreenCanvas = !canvas->worldSpace();
    for (auto& component : node.components()) {
        if (auto* effect = dynamic_cast<const ParticleEffect*>(component.get())) {
            if (effect->enabled() && effect->isPlaying() && !underScreenCanvas) {
                const ParticleEffectDef& def = effect->def();
                Vec3 origin = world.column(3);
                PlvBurst& b = collectedBursts_.emplace_back();
                b.origin[0] = origin.x, b.origin[1] = origin.y, b.origin[2] = origin.z;
                b.durationSeconds = def.durationSeconds, b.count = def.count, b.speed = def.speed;
                b.size = def.size, b.color = Plain(def.color);
                b.seconds = effect->playSeconds(), b.seed = effect->key();
                b.unitScale = 1, b.alpha = 1, b.flat = 0;
            }
            continue;
        }
        auto* mesh = dynamic_cast<const MeshRenderer*>(component.get());
        if (!mesh || !mesh->enabled() || mesh->color().a <= 0) continue;
        Mat4 model = world * Mat4::Translation(mesh->centre()) * Mat4::Scale(mesh->size());
        Vec3 centre = model.column(3);
        // The model's columns are the box's full edges in world space, so half the sum of their
        // absolute values is the half extent of the world-aligned bounds. A 2 × 1 × 1 box turned
        // 90° about y gives {0.5, 0.5, 1}.
        Vec3 half = (Abs(model.column(0)) + Abs(model.column(1)) + Abs(model.column(2))) * 0.5f;
        // Outside the view frustum (by its bounding sphere): not drawn.
        Vec3 c = eye_.view.TransformPoint(centre);
        float r = half.Length();
        // These divisors turn an overshoot measured along an axis into a distance perpendicular to
        // the slanted frustum plane. With tan 0.75 the slope is 1.25: a centre at y 5, z 4
        // overshoots by 2, is 1.6 outside, and is dropped if its radius is smaller.
        float slopeY = std::sqrt(1 + eye_.tanHalfFovY * eye_.tanHalfFovY),
              slopeX = std::sqrt(1 + eye_.tanHalfFovX * eye_.tanHalfFovX);
        // Model views switch culling off because eye_ still holds the main camera while their
        // solids are collected.
        if (cullToView_ && (c.z + r < eye_.near || c.z - r > eye_.far ||
                            (std::abs(c.y) - c.z * eye_.tanHalfFovY) / slopeY > r ||
                            (std::abs(c.x) - c.z * eye_.tanHalfFovX) / slopeX > r))
            continue;
        Solid s{MeshOf(mesh->shape(), mesh->size()),
                model,
                mesh->color(),
                c.z,
                player,
                mesh->castsShadow(),
                centre - half,
                centre + half};
        // Only shadow casters that passed the culling widen the footprint, so it follows what is
        // drawn of the player.
        if (player >= 0 && s.castsShadow) {
            players_[size_t(player)].footprintMin = Min(players_[size_t(player)].footprintMin, s.boundsMin);
            players_[size_t(player)].footprintMax = Max(players_[size_t(player)].footprintMax, s.boundsMax);
        }
        solids_.push_back(s);
    }
    for (auto& child : node.children())
        if (child->activeSelf() && !_isModelViewTarget(*child))
            _collectSolids(*child, world, player, pose, underScreenCanvas);
}

}  // namespace plovane
