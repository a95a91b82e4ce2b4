/*
 * Sets up the OpenGL ES objects that frames share and runs each frame's passes in order. Init
 * links five programs, fixes the UI and particle vertex layouts, makes the disc texture and the
 * meshes, and ends by sending a small made-up frame through DrawFrame. DrawFrame clears, then
 * draws the sky, the main camera's scene and the UI. It keeps the frame's size in screen_, which
 * ReadPixels uses with origin_ to find the same pixels again. Init must succeed before DrawFrame
 * is called.
 */
#include "frontend/window/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plovane {

namespace {
// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3) with vHeight 0, 0 and 2, so the part
// on screen runs from 0 to 1. No vertex buffer is read.
constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
    // One triangle that covers the screen; vHeight is 0 at the bottom edge and 1 at the top.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
})";
constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 outColor;
void main() { outColor = vec4(mix(uBottom.rgb, uTop.rgb, clamp(vHeight, 0.0, 1.0)), 1.0); })";

// Mesh instances are drawn instanced: each carries its model matrix, its normal matrix and its colour.
constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormalMatrix0;
layout(location = 7) in vec3 aNormalMatrix1;
layout(location = 8) in vec3 aNormalMatrix2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out float vDepth;
flat out vec4 vColor;
void main() {
    // Unit length here, in full precision: the normal matrix grows with the square of a solid's size
    // (a box 300 across gives normals some 90000 long), beyond what a mediump varying can hold.
    vNormal = normalize(mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal);
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
    vDepth = gl_Position.w;
    vColor = aColor;
})";
// An upward normal gets ambient 0.58, a downward one 0.40. Fog is linear in depth: with a range of
// 10 to 50, depth 30 is half fog. vColor arrives with straight alpha and the last line
// premultiplies the fogged colour, so blending must not multiply by alpha again.
constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in float vDepth;
flat in highp vec4 vColor;
uniform vec3 uToLight;     // unit vector towards the light
uniform vec3 uFogColor;
uniform vec2 uFogRange;    // start and end distance, units
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    float ambient = mix(0.40, 0.58, n.y * 0.5 + 0.5);  // a little more light from the sky than the ground
    float direct = max(dot(n, uToLight), 0.0) * 0.62;
    vec3 lit = vColor.rgb * (ambient + direct * vec3(1.0, 0.97, 0.92));
    float fog = clamp((vDepth - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    vec3 c = mix(lit, uFogColor, fog);
    outColor = vec4(c * vColor.a, vColor.a);
})";

constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec2 vLocal;
void main() {
    vLocal = aPosition.xz * 2.0;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
})";
// Full strength up to 0.35 of the radius, then a smooth fall to nothing at the rim: with uAlpha
// 0.5, d = 0.675 gives 0.25. The quad's corners lie beyond 1 and stay clear.
constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
uniform float uAlpha;
out vec4 outColor;
void main() {
    float d = length(vLocal);
    float a = uAlpha * (1.0 - smoothstep(0.35, 1.0, d));
    outColor = vec4(0.0, 0.0, 0.0, a);
})";

constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
})";
constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv) * vColor; })";

// Spreads the corners along the camera's own axes, so the quad faces the viewer. aCorner.z is a
// diameter, hence the half: size 0.1 with corner (1, 1) moves 0.05 right and 0.05 up.
constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec3 aCorner;  // corner x, y in -1 … 1; diameter
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;  // the camera's, world space
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner.xy;
    vColor = aColor;
    vec3 p = aCentre + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aCorner.z);
    gl_Position = uViewProjection * vec4(p, 1.0);
})";
constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
    float a = 1.0 - smoothstep(0.7, 1.0, length(vCorner));  // a round dot with a soft rim
    if (a <= 0.0) discard;
    outColor = vColor * a;
})";

constexpr int kDiscPixels = 256;  // the rounded shapes' disc texture, square

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them with the program, so
    // callers have just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = std::string("shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
}  // namespace

GlRenderer::GlRenderer(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

// The GL calls need the renderer's context to be current still. Names left at 0 are skipped, so an
// Init that stopped part way can be cleaned up too.
GlRenderer::~GlRenderer() {
    textures_.reset();
    auto freeMesh = [](Mesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    };
    for (auto& m : meshes_) freeMesh(m);
    for (auto& [key, m] : capsules_) freeMesh(m);
    freeMesh(shadowQuad_);
    for (GLuint vao : {uiVao_, particleVao_, emptyVao_})
        if (vao) glDeleteVertexArrays(1, &vao);
    for (GLuint vbo : {uiVbo_, particleVbo_, instanceVbo_})
        if (vbo) glDeleteBuffers(1, &vbo);
    if (disc_) glDeleteTextures(1, &disc_);
    for (GLuint p : {skyProgram_, meshProgram_, shadowProgram_, uiProgram_, particleProgram_})
        if (p) glDeleteProgram(p);
}

// Each program is linked only if the one before it was, so error keeps the first failure and
// testing the last program covers all five.
bool GlRenderer::Init(std::string* error) {
    skyProgram_ = Link(kSkyVertex, kSkyFragment, error);
    if (skyProgram_) meshProgram_ = Link(kMeshVertex, kMeshFragment, error);
    if (meshProgram_) shadowProgram_ = Link(kShadowVertex, kShadowFragment, error);
    if (shadowProgram_) uiProgram_ = Link(kUiVertex, kUiFragment, error);
    if (uiProgram_) particleProgram_ = Link(kParticleVertex, kParticleFragment, error);
    if (!particleProgram_) return false;

    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    // glVertexAttribPointer stores the bound array buffer in the bound vertex array, so both are
    // bound first. The offsets mirror UiVertex, 8 floats or 32 bytes: position at 0, uv at 8,
    // colour at 16. A change to the struct must be repeated here.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Ten floats, 40 bytes: centre at 0, then corner x, y and size read together as aCorner at 12,
    // colour at 24.
    const GLsizei particleStride = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, particleStride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, particleStride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, particleStride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);

    // A white disc filling a square texture, its rim smoothed over about a pixel.
    std::vector<uint8_t> disc(size_t(kDiscPixels) * kDiscPixels * 4);
    for (int y = 0; y < kDiscPixels; ++y)
        for (int x = 0; x < kDiscPixels; ++x) {
            // Measures from the pixel's centre to the texture's, with r = 128. Distances up to
            // 127.5 give full cover and from 128.5 on none; 128 would give 0.5, stored as 128.
            float r = kDiscPixels * 0.5f, dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            // The same value in all four channels is white with premultiplied alpha, matching the
            // premultiplied UI colours it is multiplied by.
            std::fill_n(&disc[(size_t(y) * kDiscPixels + x) * 4], 4, uint8_t(std::lround(cover * 255)));
        }
    glGenTextures(1, &disc_);
    glBindTexture(GL_TEXTURE_2D, disc_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDiscPixels, kDiscPixels, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 disc.data());
    // Only level 0 exists, while GL's default minifying filter wants mipmaps; without this line
    // the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A flat square on the ground plane, x and z in -0.5 … 0.5, for blob shadows.
    shadowQuad_ = _upload(
        {-0.5f, 0, -0.5f, 0, 1, 0, 0.5f, 0, -0.5f, 0, 1, 0, 0.5f, 0, 0.5f, 0, 1, 0, -0.5f, 0, 0.5f, 0, 1, 0},
        {0, 1, 2, 0, 2, 3}, false);
    _buildMeshes();
    textures_ = std::make_unique<UiTextureCache>(contentDir_);
    // Comes after the meshes and the texture cache, since it runs a whole DrawFrame, which uses
    // textures_.
    _warmUp();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

std::string GlRenderer::description() const {
    auto str = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + " / " + str(GL_VERSION);
}

// Later passes paint over earlier ones, so their order matters. Only cameras[0] is drawn as the
// scene, and only when the frame says it has a main camera; otherwise the UI lies straight on the
// sky.
void GlRenderer::DrawFrame(const PlvFrame& frame) {
    screen_ = {frame.screen[0], frame.screen[1]};
    stats_ = {};
    // The clear covers the whole drawable: black bars around the column.
    glDisable(GL_SCISSOR_TEST);
    glViewport(GLint(origin_.x), GLint(origin_.y), GLsizei(screen_.x), GLsizei(screen_.y));
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _drawSky(frame.skyTop, frame.skyBottom);
    if (frame.hasMainCamera && frame.cameraCount > 0) _drawCamera(frame, frame.cameras[0]);
    _drawUi(frame);
    textures_->EndFrame();
}

// With the depth test off GL writes no depth either, so the sky fills the viewport and leaves the
// depth buffer at its cleared 1 for the scene.
void GlRenderer::_drawSky(const PlvColor& top, const PlvColor& bottom) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    glUniform4f(glGetUniformLocation(skyProgram_, "uTop"), top.r, top.g, top.b, 1);
    glUniform4f(glGetUniformLocation(skyProgram_, "uBottom"), bottom.r, bottom.g, bottom.b, 1);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    _countDraw(3);
}

// Goes through DrawFrame itself so that the real passes run. The frame points at locals, which
// outlive the call. screen_ and stats_ hold this frame's values until the next DrawFrame.
void GlRenderer::_warmUp() {
    // One of everything into a corner of the back buffer, which the first frame clears: the driver
    // compiles its shader variants now rather than in the middle of the game's first frames.
    PlvFrame frame{};
    frame.size = sizeof frame;
    frame.screen[0] = frame.screen[1] = 8;
    frame.skyTop = frame.skyBottom = {0.5f, 0.7f, 0.9f, 1};
    PlvCamera camera{};
    const Mat4 view = Mat4::Translation({0, 0, 3}),
               viewProjection = Mat4::Perspective(60, 1, 0.3f, 100) * view;
    std::copy(view.m, view.m + 16, camera.view.m);
    std::copy(viewProjection.m, viewProjection.m + 16, camera.viewProjection.m);
    camera.toLight[1] = 1;
    camera.fog = frame.skyBottom;
    camera.viewport[2] = camera.viewport[3] = 8;
    // Of the two meshes the first counts as opaque and the second, at alpha 0.5, as translucent,
    // so both ways of drawing meshes are exercised.
    camera.meshCount = 2, camera.opaqueCount = 1, camera.shadowCount = 1, camera.burstCount = 1;
    PlvMeshInstance meshes[2] = {{PLV_MESH_BOX, {}, {1, 1, 1, 1}}, {PLV_MESH_SPHERE, {}, {1, 1, 1, 0.5f}}};
    const Mat4 identity;
    for (PlvMeshInstance& m : meshes) std::copy(identity.m, identity.m + 16, m.model.m);
    PlvShadow shadow{};
    std::copy(identity.m, identity.m + 16, shadow.model.m);
    shadow.alpha = 0.5f;
    PlvBurst burst{};
    burst.count = 2, burst.durationSeconds = 1, burst.speed = 1, burst.size = 0.1f,
    burst.color = {1, 1, 1, 1};
    burst.seconds = 0.1f, burst.seed = 1, burst.unitScale = 1, burst.alpha = 1;
    PlvUiItem ui[3]{};
    ui[0].kind = PLV_UI_CANVAS;
    const Mat4 ortho = Mat4::Ortho(8, 8);
    std::copy(ortho.m, ortho.m + 16, ui[0].matrix.m);
    for (PlvUiItem* item : {&ui[1], &ui[2]}) {
        item->kind = PLV_UI_QUAD;
        item->p1[0] = item->p1[1] = 4;
        item->uv0[1] = item->uv1[0] = 1;
        item->color = item->colorTop = {1, 1, 1, 0.5f};
    }
    ui[2].picture = PLV_PICTURE_DISC;
    frame.hasMainCamera = 1;
    frame.cameras = &camera, frame.cameraCount = 1;
    frame.meshes = meshes, frame.meshCount = 2;
    frame.shadows = &shadow, frame.shadowCount = 1;
    frame.bursts = &burst, frame.burstCount = 1;
    frame.ui = ui, frame.uiCount = 3;
    DrawFrame(frame);
    // Waits until the GL has executed the frame, so its cost falls within Init.
    glFinish();
}

// Reads from origin_, which leaves out the bars; an 8 by 8 screen gives 256 bytes. Call it before
// the buffers are swapped, after which the back buffer's content is undefined, and before
// SetColumn moves the origin. An error still pending from earlier GL calls also makes it return
// false.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    w = int(screen_.x), h = int(screen_.y);
    if (w <= 0 || h <= 0) return false;
    rgba.resize(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(GLint(origin_.x), GLint(origin_.y), w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace plovane
