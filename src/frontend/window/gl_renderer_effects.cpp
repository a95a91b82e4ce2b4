// Particle effects of GlRenderer: each playing effect is a burst from its node, drawn as round
// camera-facing dots of its colour and size. Every particle has its own direction in a wide upward
// cone and its own speed (a fixed draw per effect and particle, so a burst looks the same on every
// frame of it), slows with air drag, falls with gravity and fades out over the last part of the
// effect's duration. Drawn after the translucent solids: walls hide them, they hide nothing.
// An effect on a node of a screen canvas is drawn by the UI pass instead, at its place in the tree:
// the same burst seen from the front, flat, centred on the node's rectangle.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frontend/window/gl_renderer.h"

namespace plovane {

namespace {
constexpr float kGravity = 5.5f;     // units per second², gentler than the world's: light bits
constexpr float kDrag = 1.3f;        // per second: the speed falls to e^-1 in 1/kDrag s
constexpr float kFadeFrom = 0.6f;    // of the duration: full colour until then
constexpr float kMinUpward = 0.15f;  // the cone: sine of the lowest elevation
constexpr float kTwoPi = 6.2831853f;

/// Five numbers in [0, 1) for particle `index` of the effect `seed`; the same on every call.
void Draws(uint64_t seed, int index, float out[5]) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + uint64_t(index) * 0xBF58476D1CE4E5B9ull + 1;
    for (int i = 0; i < 5; ++i) {
        x ^= x >> 30, x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 27, x *= 0x94D049BB133111EBull;
        x ^= x >> 31;
        out[i] = float(x >> 40) / float(1 << 24);
    }
}
}  // namespace

void GlRenderer::_appendParticles(const PlvBurst& burst) {
    const float t = burst.seconds;
    const float life = std::max(burst.durationSeconds, 1e-3f);
    const float fade = 1 - std::clamp((t / life - kFadeFrom) / (1 - kFadeFrom), 0.0f, 1.0f);
    // Distance along the launch direction per unit of launch speed, with drag.
    const float travel = (1 - std::exp(-kDrag * t)) / kDrag;
    const float drop = 0.5f * kGravity * t * t;
    const float a = std::clamp(burst.color.a * fade * burst.alpha, 0.0f, 1.0f);
    if (a <= 0) return;
    const Vec3 origin{burst.origin[0], burst.origin[1], burst.origin[2]};
    for (int i = 0; i < burst.count; ++i) {
        float u[5];
        Draws(burst.seed, i, u);
        float up = Lerp(kMinUpward, 1, u[1]), around = kTwoPi * u[0];
        float flatness = std::sqrt(std::max(0.0f, 1 - up * up));
        Vec3 direction{flatness * std::cos(around), up, flatness * std::sin(around)};
        float speed = burst.speed * Lerp(0.45f, 1, u[2]);
        Vec3 offset = direction * (speed * travel) - Vec3{0, drop, 0};
        if (burst.flat) offset.z = 0;
        Vec3 at = origin + offset * burst.unitScale;
        float size = burst.size * Lerp(0.7f, 1.3f, u[3]) * burst.unitScale;
        float shade = Lerp(0.85f, 1.15f, u[4]);
        const PlvColor& color = burst.color;
        PlvColor c{std::min(1.0f, color.r * shade) * a, std::min(1.0f, color.g * shade) * a,
                   std::min(1.0f, color.b * shade) * a, a};
        for (Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
            particleVertices_.push_back({at.x, at.y, at.z, corner.x, corner.y, size, c.r, c.g, c.b, c.a});
    }
}

void GlRenderer::_drawParticleVertices(const Mat4& viewProjection, Vec3 right, Vec3 up, bool depthTest) {
    if (particleVertices_.empty()) return;
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProjection"), 1, GL_FALSE,
                       viewProjection.m);
    glUniform3f(glGetUniformLocation(particleProgram_, "uRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(particleProgram_, "uUp"), up.x, up.y, up.z);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVertices_.size() * sizeof(ParticleVertex)),
                 particleVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVertices_.size()));
    _countDraw(int(particleVertices_.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace plovane
