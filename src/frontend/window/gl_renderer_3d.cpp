// The 3D pass of GlRenderer: solids through the main camera, blob shadows under the player.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "frontend/window/gl_renderer.h"
#include "platform/scene/animator.h"
#include "platform/scene/camera.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"

namespace plovane {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kFogStart = 80, kFogEnd = 260;  // distance ahead of the camera, units
constexpr float kShadowAlpha = 0.42f;           // right under the feet
constexpr float kShadowFadeHeight = 5;          // units above the ground at which it is gone
constexpr float kShadowLift = 0.02f;            // above the ground, units (no fighting with it)

void PushVertex(std::vector<float>& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A box filling -0.5 … 0.5 on every axis, flat faces.
void BuildBox(std::vector<float>& v, std::vector<uint16_t>& idx) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 w = Vec3::Cross(n, u);
        auto base = uint16_t(v.size() / 6);
        PushVertex(v, (n - u - w) * 0.5f, n);
        PushVertex(v, (n + u - w) * 0.5f, n);
        PushVertex(v, (n + u + w) * 0.5f, n);
        PushVertex(v, (n - u + w) * 0.5f, n);
        idx.insert(idx.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                               uint16_t(base + 3)});
    }
}

// A cylinder of diameter 1 and height 1 around the y axis, smooth side, flat caps.
void BuildCylinder(std::vector<float>& v, std::vector<uint16_t>& idx) {
    const int segments = 20;
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / segments;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        PushVertex(v, {n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        PushVertex(v, {n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
        if (i < segments) {
            auto b = uint16_t(i * 2);
            idx.insert(idx.end(), {b, uint16_t(b + 1), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 2)});
        }
    }
    for (float y : {-0.5f, 0.5f}) {
        Vec3 n{0, y * 2, 0};
        auto centre = uint16_t(v.size() / 6);
        PushVertex(v, {0, y, 0}, n);
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * float(i) / segments;
            PushVertex(v, {std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n);
            if (i < segments)
                idx.insert(idx.end(), {centre, uint16_t(centre + 1 + i), uint16_t(centre + 2 + i)});
        }
    }
}

// A capsule filling -0.5 … 0.5 whose full size is `heightOverDiameter` (>= 1) times as tall as wide,
// so that scaling it by (diameter, height, diameter) gives round caps. 1 is a sphere.
void BuildCapsule(float heightOverDiameter, std::vector<float>& v, std::vector<uint16_t>& idx) {
    const int segments = 20, capRings = 6;
    const float capY = 0.5f / heightOverDiameter;  // cap radius along y, unit space
    const float halfCylinder = 0.5f - capY;
    int rings = 0;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= capRings; ++i, ++rings) {
            float theta = kPi * 0.5f * (float(i) / capRings + half);
            float offset = half == 0 ? halfCylinder : -halfCylinder;
            for (int j = 0; j <= segments; ++j) {
                float phi = 2 * kPi * float(j) / segments;
                Vec3 dir{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                Vec3 p{dir.x * 0.5f, offset + dir.y * capY, dir.z * 0.5f};
                // The unit-space surface normal; the normal matrix turns it into the scaled one.
                Vec3 n = Vec3{dir.x / 0.5f, dir.y / capY, dir.z / 0.5f}.Normalized();
                PushVertex(v, p, n);
            }
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int j = 0; j < segments; ++j) {
            auto a = uint16_t(r * (segments + 1) + j), b = uint16_t(a + segments + 1);
            idx.insert(idx.end(), {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)});
        }
}

// The inverse transpose of the model matrix's 3 × 3 part, up to a positive factor (normals are
// normalised in the shader): its columns are cross products of the model's columns.
void NormalMatrix(const Mat4& model, float out[9]) {
    Vec3 c0 = model.column(0), c1 = model.column(1), c2 = model.column(2);
    Vec3 n0 = Vec3::Cross(c1, c2), n1 = Vec3::Cross(c2, c0), n2 = Vec3::Cross(c0, c1);
    float sign = Vec3::Dot(c0, n0) < 0 ? -1.0f : 1.0f;
    Vec3 cols[3] = {n0 * sign, n1 * sign, n2 * sign};
    for (int c = 0; c < 3; ++c)
        out[c * 3] = cols[c].x, out[c * 3 + 1] = cols[c].y, out[c * 3 + 2] = cols[c].z;
}

/// The sun stands as a default scene light does: 50° down, turned 30° to the left.
Vec3 SunToLight() {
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
}  // namespace

GlRenderer::Mesh GlRenderer::_upload(const std::vector<float>& vertices,
                                     const std::vector<uint16_t>& indices) {
    Mesh m;
    m.indexCount = int(indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return m;
}

void GlRenderer::_buildMeshes() {
    std::vector<float> v;
    std::vector<uint16_t> idx;
    BuildBox(v, idx);
    meshes_.push_back(_upload(v, idx));
    v.clear(), idx.clear();
    BuildCylinder(v, idx);
    meshes_.push_back(_upload(v, idx));
    v.clear(), idx.clear();
    BuildCapsule(1, v, idx);
    meshes_.push_back(_upload(v, idx));
}

const GlRenderer::Mesh& GlRenderer::_meshFor(MeshShape shape, Vec3 size) {
    switch (shape) {
        case MeshShape::Box:
            return meshes_[0];
        case MeshShape::Cylinder:
            return meshes_[1];
        case MeshShape::Sphere:
            return meshes_[2];
        case MeshShape::Capsule:
            break;
    }
    // Capsules differ by how tall they are for their width, in tenths.
    float diameter = std::max(1e-6f, std::min(std::abs(size.x), std::abs(size.z)));
    int tenths = std::clamp(int(std::lround(10 * std::abs(size.y) / diameter)), 10, 200);
    if (auto it = capsules_.find(tenths); it != capsules_.end()) return it->second;
    std::vector<float> v;
    std::vector<uint16_t> idx;
    BuildCapsule(float(tenths) / 10, v, idx);
    return capsules_.emplace(tenths, _upload(v, idx)).first->second;
}

void GlRenderer::_draw3D(const Scene& active, const Scene& persistent, Vec2 screenPixels) {
    solids_.clear();
    players_.clear();
    bursts_.clear();
    haveCamera_ = false;
    toLight_ = SunToLight();
    Camera* camera = Camera::MainOrNull();
    if (!camera || screenPixels.y <= 0) return;
    const Node& eye = camera->node();
    float aspect = screenPixels.x / screenPixels.y;
    near_ = camera->nearClip(), far_ = camera->farClip();
    view_ = Mat4::Rotation(eye.rotation().Inverse()) * Mat4::Translation(-eye.position());
    viewProjection_ = Mat4::Perspective(camera->fieldOfView(), aspect, near_, far_) * view_;
    tanHalfFovY_ = std::tan(camera->fieldOfView() * 0.5f * kPi / 180);
    tanHalfFovX_ = tanHalfFovY_ * aspect;
    haveCamera_ = true;
    fogColor_ = active.sky().bottom;

    _collectModelViewTargets(active, persistent);
    for (const Scene* scene : {&active, &persistent})
        for (auto& root : scene->roots())
            if (root->activeSelf() && !_isModelViewTarget(*root))
                _collectSolids(*root, Mat4{}, -1, nullptr, false);

    _drawCollected();
}

void GlRenderer::_drawCollected() {
    auto translucent = [](const Solid& s) { return s.color.a < 0.999f; };
    auto firstTranslucent =
        std::stable_partition(solids_.begin(), solids_.end(), [&](auto& s) { return !translucent(s); });
    // Near opaque solids first so the far ones fail the depth test early; translucent ones far first.
    std::sort(solids_.begin(), firstTranslucent, [](auto& a, auto& b) { return a.viewDepth < b.viewDepth; });
    std::sort(firstTranslucent, solids_.end(), [](auto& a, auto& b) { return a.viewDepth > b.viewDepth; });
    size_t opaqueCount = size_t(firstTranslucent - solids_.begin());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    _drawSolids(0, opaqueCount);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied alpha
    glDepthMask(GL_FALSE);
    _drawBlobShadows(opaqueCount);
    _drawSolids(opaqueCount, solids_.size());
    _drawParticles();
    glDepthMask(GL_TRUE);
}

Mat4 GlRenderer::_drawnWorld(const Node& node, const Mat4& parentWorld, const Animator*& pose) {
    Mat4 world = parentWorld * Mat4::TRS(node.localPosition(), node.localRotation(), node.localScale());
    const Animator* own = node.GetComponent<Animator>();
    if (own && own->enabled())
        pose = own;
    else
        own = nullptr;
    if (pose) world = world * _poseOffset(*pose, node, own != nullptr);
    return world;
}

void GlRenderer::_collectSolids(const Node& node, const Mat4& parentWorld, int player, const Animator* pose,
                                bool underScreenCanvas) {
    Mat4 world = _drawnWorld(node, parentWorld, pose);
    if (node.CompareTag("Player")) {
        players_.push_back({world.TransformPoint({0, 0, 0})});
        player = int(players_.size()) - 1;
    }
    if (const Canvas* canvas = node.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        underScreenCanvas = !canvas->worldSpace();
    for (auto& component : node.components()) {
        if (auto* effect = dynamic_cast<const ParticleEffect*>(component.get())) {
            if (effect->enabled() && effect->isPlaying() && !underScreenCanvas)
                bursts_.push_back({world.column(3), effect->def(), effect->playSeconds(), effect->key()});
            continue;
        }
        auto* mesh = dynamic_cast<const MeshRenderer*>(component.get());
        if (!mesh || !mesh->enabled() || mesh->color().a <= 0) continue;
        Mat4 model = world * Mat4::Translation(mesh->centre()) * Mat4::Scale(mesh->size());
        Vec3 centre = model.column(3);
        Vec3 half = (Abs(model.column(0)) + Abs(model.column(1)) + Abs(model.column(2))) * 0.5f;
        // Outside the view frustum (by its bounding sphere): not drawn.
        Vec3 c = view_.TransformPoint(centre);
        float r = half.Length();
        float slopeY = std::sqrt(1 + tanHalfFovY_ * tanHalfFovY_),
              slopeX = std::sqrt(1 + tanHalfFovX_ * tanHalfFovX_);
        if (cullToView_ &&
            (c.z + r < near_ || c.z - r > far_ || (std::abs(c.y) - c.z * tanHalfFovY_) / slopeY > r ||
             (std::abs(c.x) - c.z * tanHalfFovX_) / slopeX > r))
            continue;
        Solid s{&_meshFor(mesh->shape(), mesh->size()),
                model,
                mesh->color(),
                c.z,
                player,
                mesh->castsShadow(),
                centre - half,
                centre + half};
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

void GlRenderer::_drawSolids(size_t begin, size_t end) {
    if (begin >= end) return;
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProjection"), 1, GL_FALSE, viewProjection_.m);
    glUniform3f(glGetUniformLocation(meshProgram_, "uToLight"), toLight_.x, toLight_.y, toLight_.z);
    glUniform3f(glGetUniformLocation(meshProgram_, "uFogColor"), fogColor_.r, fogColor_.g, fogColor_.b);
    glUniform2f(glGetUniformLocation(meshProgram_, "uFogRange"), kFogStart, kFogEnd);
    GLint modelAt = glGetUniformLocation(meshProgram_, "uModel");
    GLint normalAt = glGetUniformLocation(meshProgram_, "uNormalMatrix");
    GLint colorAt = glGetUniformLocation(meshProgram_, "uColor");
    for (size_t i = begin; i < end; ++i) {
        const Solid& s = solids_[i];
        float normal[9];
        NormalMatrix(s.model, normal);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, s.model.m);
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, normal);
        glUniform4f(colorAt, s.color.r, s.color.g, s.color.b, s.color.a);
        glBindVertexArray(s.mesh->vao);
        glDrawElements(GL_TRIANGLES, s.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr);
        _countDraw(s.mesh->indexCount);
    }
    glBindVertexArray(0);
}

void GlRenderer::_drawBlobShadows(size_t opaqueCount) {
    if (players_.empty()) return;
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uViewProjection"), 1, GL_FALSE,
                       viewProjection_.m);
    GLint modelAt = glGetUniformLocation(shadowProgram_, "uModel");
    GLint alphaAt = glGetUniformLocation(shadowProgram_, "uAlpha");
    glBindVertexArray(shadowQuad_.vao);
    for (size_t p = 0; p < players_.size(); ++p) {
        const Player& player = players_[p];
        Vec3 feet = player.feet;
        float radius = 0.45f;  // units; a player with no solids of its own
        if (player.footprintMin.x <= player.footprintMax.x)
            radius = 0.5f * std::max(player.footprintMax.x - player.footprintMin.x,
                                     player.footprintMax.z - player.footprintMin.z);
        // The ground: the highest top of an opaque solid below the feet that is not the player's own.
        float ground = -1e30f;
        for (size_t i = 0; i < opaqueCount; ++i) {
            const Solid& s = solids_[i];
            if (s.player == int(p) || feet.x < s.boundsMin.x || feet.x > s.boundsMax.x ||
                feet.z < s.boundsMin.z || feet.z > s.boundsMax.z || s.boundsMax.y > feet.y + 0.1f)
                continue;
            ground = std::max(ground, s.boundsMax.y);
        }
        float height = feet.y - ground;
        float fade = 1 - std::max(height, 0.0f) / kShadowFadeHeight;
        if (fade <= 0) continue;  // over a gap, or high in the air
        float diameter = 2 * radius * (1 + 0.15f * std::max(height, 0.0f));
        Mat4 model =
            Mat4::Translation({feet.x, ground + kShadowLift, feet.z}) * Mat4::Scale({diameter, 1, diameter});
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, model.m);
        glUniform1f(alphaAt, kShadowAlpha * fade);
        glDrawElements(GL_TRIANGLES, shadowQuad_.indexCount, GL_UNSIGNED_SHORT, nullptr);
        _countDraw(shadowQuad_.indexCount);
    }
    glBindVertexArray(0);
}

}  // namespace plovane
