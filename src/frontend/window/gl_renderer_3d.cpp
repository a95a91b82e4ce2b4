// The 3D pass of GlRenderer: a camera's mesh instances, blob shadows and bursts; a model view's camera.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frontend/window/gl_renderer.h"

namespace plovane {

namespace {
// Draws everything a camera sees, in a fixed order: opaque instances first with depth writes on,
// then blob shadows, translucent instances and particles, which are tested against that depth but
// leave it alone. The builders make shapes of unit size, _upload turns each into a vertex array,
// and _mesh picks one by id. _drawMeshes gathers instances_ for one mesh at a time and
// _drawInstances sends and empties it. _buildMeshes has to run before the first mesh is drawn, and
// instanceVbo_ has to exist before an instanced upload. _drawModelView runs the same pass in the
// middle of the UI pass and then hands the GL state back.
constexpr float kPi = 3.14159265f;
constexpr float kFogStart = 80, kFogEnd = 260;  // distance ahead of the camera, units

// Six floats a vertex, position then normal. The stride in _upload and the divisions of v.size()
// by 6 both depend on this layout.
void PushVertex(std::vector<float>& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A box filling -0.5 … 0.5 on every axis, flat faces.
void BuildBox(std::vector<float>& v, std::vector<uint16_t>& idx) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // u is an axis lying in the face: y for the side faces, but x when the normal is itself
        // along y, where y would make the cross product zero. For n = (1, 0, 0), u = (0, 1, 0) and
        // w = (0, 0, 1).
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 w = Vec3::Cross(n, u);
        // Each face has four vertices of its own, because corners shared between faces would need
        // one normal for three directions.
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
    // Runs to i == segments, so the first pair of vertices is repeated at the end and the last
    // quad closes the ring: 21 pairs for 20 quads.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / segments;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        PushVertex(v, {n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        PushVertex(v, {n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
        if (i < segments) {
            // Counts from zero rather than from v.size(), so v must be empty on entry.
            auto b = uint16_t(i * 2);
            idx.insert(idx.end(), {b, uint16_t(b + 1), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 2)});
        }
    }
    // The caps repeat the rim's positions with a normal along y, which keeps the edge between side
    // and cap hard.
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
    // For a ratio of 2, capY is 0.25 and halfCylinder 0.25. Scaled to a height of two diameters,
    // the cap is 0.25 * 2 = half a diameter tall, the same as its radius. For a ratio of 1, capY
    // is 0.5 and no straight part is left.
    const float capY = 0.5f / heightOverDiameter;  // cap radius along y, unit space
    const float halfCylinder = 0.5f - capY;
    int rings = 0;
    // The first half runs theta from the top pole to the equator, the second from the equator to
    // the bottom pole. The equator therefore appears twice, at +halfCylinder and -halfCylinder,
    // and the band between those two rings is the straight side.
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
    // The 14 rings of 21 vertices make 294, well inside 16-bit indices. Ring r starts at r * 21,
    // which again needs v to be empty on entry.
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
    // These cross products are the inverse transpose times the determinant, so nothing is divided
    // and a scale of zero on an axis gives no infinities. A scale of (2, 1, 1) gives the diagonal
    // (1, 2, 2), which is (0.5, 1, 1) up to a factor of 2.
    Vec3 n0 = Vec3::Cross(c1, c2), n1 = Vec3::Cross(c2, c0), n2 = Vec3::Cross(c0, c1);
    // The dot product is the determinant. It is negative for a mirroring model, and without the
    // sign every normal of such a model would point the wrong way.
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

GlRenderer::Mesh GlRenderer::_upload(const std::vector<float>& vertices, const std::vector<uint16_t>& indices,
                                     bool instanced) {
    Mesh m;
    m.indexCount = int(indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    // The vertex array records the index buffer and the attribute pointers set while it is bound,
    // so a draw later needs only the vertex array.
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
    // The pointers keep the name of instanceVbo_, not its contents, so _drawInstances can refill
    // that buffer for any mesh without setting them again. A divisor of 1 moves these attributes
    // on once per instance instead of once per vertex.
    if (instanced) {
        // Locations 2 … 5 the model matrix's columns, 6 … 8 the normal matrix's, 9 the colour.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const GLsizei stride = sizeof(Instance);
        auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(GLuint(2 + c));
            glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, model) + size_t(c) * 4 * sizeof(float)));
            glVertexAttribDivisor(GLuint(2 + c), 1);
        }
        for (int c = 0; c < 3; ++c) {
            glEnableVertexAttribArray(GLuint(6 + c));
            glVertexAttribPointer(GLuint(6 + c), 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, normal) + size_t(c) * 3 * sizeof(float)));
            glVertexAttribDivisor(GLuint(6 + c), 1);
        }
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
        glVertexAttribDivisor(9, 1);
    }
    // Unbound so that a later index buffer binding can't replace the one recorded here.
    glBindVertexArray(0);
    return m;
}

void GlRenderer::_buildMeshes() {
    std::vector<float> v;
    std::vector<uint16_t> idx;
    BuildBox(v, idx);
    // The order of these uploads is the index _mesh uses: 0 box, 1 cylinder, 2 sphere.
    meshes_.push_back(_upload(v, idx));
    v.clear(), idx.clear();
    BuildCylinder(v, idx);
    meshes_.push_back(_upload(v, idx));
    v.clear(), idx.clear();
    BuildCapsule(1, v, idx);
    meshes_.push_back(_upload(v, idx));
}

// Fixed shapes come straight from meshes_, an unknown shape gets the box, and capsules are built
// on first use and kept by their proportion.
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
    // The ratio in tenths: 25 means 2.5 times as tall as wide. The lower limit keeps
    // BuildCapsule's ratio at 1 or more, and clamping before the lookup bounds the cache to 191
    // capsules.
    const int tenths = std::clamp(int(PLV_MESH_TENTHS(id)), 10, 200);
    if (auto it = capsules_.find(tenths); it != capsules_.end()) return it->second;
    std::vector<float> v;
    std::vector<uint16_t> idx;
    BuildCapsule(float(tenths) / 10, v, idx);
    // A first use uploads in the middle of a pass and changes the bound vertex array and array
    // buffer. _drawInstances binds both itself, after its argument has been evaluated.
    return capsules_.emplace(tenths, _upload(v, idx)).first->second;
}

void GlRenderer::_drawCamera(const PlvFrame& frame, const PlvCamera& camera) {
    // The camera's instances are one run in the frame's array, the opaque ones first and the
    // translucent rest after opaqueCount.
    const PlvMeshInstance* meshes = frame.meshes + camera.firstMesh;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    _drawMeshes(camera, meshes, camera.opaqueCount, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied alpha
    glDepthMask(GL_FALSE);
    _drawShadows(camera, frame.shadows + camera.firstShadow, camera.shadowCount);
    _drawMeshes(camera, meshes + camera.opaqueCount, camera.meshCount - camera.opaqueCount, false);
    if (camera.burstCount > 0) {
        // _appendParticles only adds, and the UI pass fills the same buffer, so it is emptied
        // first.
        particleVertices_.clear();
        for (uint32_t i = 0; i < camera.burstCount; ++i)
            _appendParticles(frame.bursts[camera.firstBurst + i]);
        // The camera's right and up in the world: the rows of the view's rotation.
        const Mat4 view = ToMat4(camera.view);
        _drawParticleVertices(ToMat4(camera.viewProjection), {view.at(0, 0), view.at(0, 1), view.at(0, 2)},
                              {view.at(1, 0), view.at(1, 1), view.at(1, 2)}, true);
    }
    // Depth clears obey the mask too, so leaving it off would turn a later clear into nothing.
    glDepthMask(GL_TRUE);
}

void GlRenderer::_drawMeshes(const PlvCamera& camera, const PlvMeshInstance* meshes, uint32_t count,
                             bool opaque) {
    // Also guards the read of drawOrder_[0] below.
    if (count == 0) return;
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProjection"), 1, GL_FALSE,
                       camera.viewProjection.m);
    glUniform3f(glGetUniformLocation(meshProgram_, "uToLight"), camera.toLight[0], camera.toLight[1],
                camera.toLight[2]);
    glUniform3f(glGetUniformLocation(meshProgram_, "uFogColor"), camera.fog.r, camera.fog.g, camera.fog.b);
    glUniform2f(glGetUniformLocation(meshProgram_, "uFogRange"), kFogStart, kFogEnd);
    // Opaque solids hide each other by depth alone, so those of one mesh go out together; translucent
    // ones blend in their order, so only a run of one mesh goes out in one call.
    drawOrder_.resize(count);
    // Indices are sorted in place of the instances, which stay untouched in the frame.
    for (uint32_t i = 0; i < count; ++i) drawOrder_[i] = i;
    if (opaque)
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [&](uint32_t a, uint32_t b) { return meshes[a].mesh < meshes[b].mesh; });
    instances_.clear();
    uint32_t runMesh = meshes[drawOrder_[0]].mesh;
    for (uint32_t i : drawOrder_) {
        const PlvMeshInstance& s = meshes[i];
        // A change of mesh sends the run gathered so far before this instance joins the next.
        // Meshes A, A, B, A take two calls when opaque, sorted to A, A, A, B, and three when
        // translucent.
        if (s.mesh != runMesh) {
            _drawInstances(_mesh(runMesh));
            runMesh = s.mesh;
        }
        Instance& instance = instances_.emplace_back();
        std::copy(s.model.m, s.model.m + 16, instance.model);
        NormalMatrix(ToMat4(s.model), instance.normal);
        instance.color[0] = s.color.r, instance.color[1] = s.color.g, instance.color[2] = s.color.b;
        instance.color[3] = s.color.a;
    }
    // The last run has no change of mesh after it, so it is sent here.
    _drawInstances(_mesh(runMesh));
    glBindVertexArray(0);
}

void GlRenderer::_drawInstances(const Mesh& mesh) {
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            GLsizei(instances_.size()));
    ++stats_.drawCalls;
    // Counted per instance: ten boxes of 36 indices add 12 * 10 = 120 triangles but one draw call.
    stats_.triangles += int64_t(mesh.indexCount / 3) * int64_t(instances_.size());
    instances_.clear();
}

// Relies on _drawCamera having set blending and turned depth writes off. Each shadow is a draw of
// its own, since its matrix and alpha are uniforms.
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
    // Quads already gathered belong beneath the model, so they go out before its pixels and before
    // the state changes.
    _flushUi();
    glViewport(camera.viewport[0] + GLint(origin_.x), camera.viewport[1] + GLint(origin_.y),
               camera.viewport[2], camera.viewport[3]);
    // A clear is bounded by the scissor, not by the viewport. Without it, clearing depth would
    // reach beyond this view.
    glEnable(GL_SCISSOR_TEST);
    glScissor(camera.scissor[0] + GLint(origin_.x), camera.scissor[1] + GLint(origin_.y), camera.scissor[2],
              camera.scissor[3]);
    // The UI pass keeps depth writes off, and the clear would then have no effect.
    glDepthMask(GL_TRUE);
    if (camera.clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
    _drawCamera(frame, camera);
    glViewport(GLint(origin_.x), GLint(origin_.y), GLsizei(screen_.x), GLsizei(screen_.y));
    // Viewport, scissor and the remaining state are put back separately, because _restoreUiState
    // touches neither of the first two.
    _applyUiClip();
    _restoreUiState();
}

}  // namespace plovane
