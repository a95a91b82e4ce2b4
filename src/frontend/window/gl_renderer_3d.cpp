// The 3D pass of GlRenderer: a camera's mesh instances, blob shadows and bursts; a model view's camera.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "frontend/window/gl_renderer.h"

namespace plovane {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kFogStart = 80, kFogEnd = 260;  // distance ahead of the camera, units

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

Mat4 ToMat4(const PlvMat4& m) {
    Mat4 r;
    std::copy(m.m, m.m + 16, r.m);
    return r;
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

const GlRenderer::Mesh& GlRenderer::_mesh(uint32_t id) {
    switch (PLV_MESH_SHAPE(id)) {
        case PLV_MESH_CYLINDER:
            return meshes_[1];
        case PLV_MESH_SPHERE:
            return meshes_[2];
        case PLV_MESH_CAPSULE:
            break;
        default:
            return meshes_[0];
    }
    const int tenths = std::clamp(int(PLV_MESH_TENTHS(id)), 10, 200);
    if (auto it = capsules_.find(tenths); it != capsules_.end()) return it->second;
    std::vector<float> v;
    std::vector<uint16_t> idx;
    BuildCapsule(float(tenths) / 10, v, idx);
    return capsules_.emplace(tenths, _upload(v, idx)).first->second;
}

void GlRenderer::_drawCamera(const PlvFrame& frame, const PlvCamera& camera) {
    const PlvMeshInstance* meshes = frame.meshes + camera.firstMesh;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    _drawMeshes(camera, meshes, camera.opaqueCount);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied alpha
    glDepthMask(GL_FALSE);
    _drawShadows(camera, frame.shadows + camera.firstShadow, camera.shadowCount);
    _drawMeshes(camera, meshes + camera.opaqueCount, camera.meshCount - camera.opaqueCount);
    if (camera.burstCount > 0) {
        particleVertices_.clear();
        for (uint32_t i = 0; i < camera.burstCount; ++i)
            _appendParticles(frame.bursts[camera.firstBurst + i]);
        // The camera's right and up in the world: the rows of the view's rotation.
        const Mat4 view = ToMat4(camera.view);
        _drawParticleVertices(ToMat4(camera.viewProjection), {view.at(0, 0), view.at(0, 1), view.at(0, 2)},
                              {view.at(1, 0), view.at(1, 1), view.at(1, 2)}, true);
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::_drawMeshes(const PlvCamera& camera, const PlvMeshInstance* meshes, uint32_t count) {
    if (count == 0) return;
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProjection"), 1, GL_FALSE,
                       camera.viewProjection.m);
    glUniform3f(glGetUniformLocation(meshProgram_, "uToLight"), camera.toLight[0], camera.toLight[1],
                camera.toLight[2]);
    glUniform3f(glGetUniformLocation(meshProgram_, "uFogColor"), camera.fog.r, camera.fog.g, camera.fog.b);
    glUniform2f(glGetUniformLocation(meshProgram_, "uFogRange"), kFogStart, kFogEnd);
    GLint modelAt = glGetUniformLocation(meshProgram_, "uModel");
    GLint normalAt = glGetUniformLocation(meshProgram_, "uNormalMatrix");
    GLint colorAt = glGetUniformLocation(meshProgram_, "uColor");
    for (uint32_t i = 0; i < count; ++i) {
        const PlvMeshInstance& s = meshes[i];
        const Mesh& mesh = _mesh(s.mesh);
        float normal[9];
        NormalMatrix(ToMat4(s.model), normal);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, s.model.m);
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, normal);
        glUniform4f(colorAt, s.color.r, s.color.g, s.color.b, s.color.a);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
        _countDraw(mesh.indexCount);
    }
    glBindVertexArray(0);
}

void GlRenderer::_drawShadows(const PlvCamera& camera, const PlvShadow* shadows, uint32_t count) {
    if (count == 0) return;
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uViewProjection"), 1, GL_FALSE,
                       camera.viewProjection.m);
    GLint modelAt = glGetUniformLocation(shadowProgram_, "uModel");
    GLint alphaAt = glGetUniformLocation(shadowProgram_, "uAlpha");
    glBindVertexArray(shadowQuad_.vao);
    for (uint32_t i = 0; i < count; ++i) {
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, shadows[i].model.m);
        glUniform1f(alphaAt, shadows[i].alpha);
        glDrawElements(GL_TRIANGLES, shadowQuad_.indexCount, GL_UNSIGNED_SHORT, nullptr);
        _countDraw(shadowQuad_.indexCount);
    }
    glBindVertexArray(0);
}

void GlRenderer::_drawModelView(const PlvFrame& frame, const PlvCamera& camera) {
    _flushUi();
    glViewport(camera.viewport[0] + GLint(origin_.x), camera.viewport[1] + GLint(origin_.y),
               camera.viewport[2], camera.viewport[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(camera.scissor[0] + GLint(origin_.x), camera.scissor[1] + GLint(origin_.y), camera.scissor[2],
              camera.scissor[3]);
    glDepthMask(GL_TRUE);
    if (camera.clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
    _drawCamera(frame, camera);
    glViewport(GLint(origin_.x), GLint(origin_.y), GLsizei(screen_.x), GLsizei(screen_.y));
    _applyUiClip();
    _restoreUiState();
}

}  // namespace plovane
