// GlRenderer: the window renderer, OpenGL ES 3.0. Draws a frame description (frame_description.h) into
// the current GL context's default framebuffer: the sky; each camera's opaque mesh instances, its blob
// shadows, its translucent instances and its particle bursts; the UI list in its order, quads batched
// while their picture, clip and canvas stay the same. Sprites are rasterised from content/art/<name>.svg
// and texts with the text rasteriser, each once per size (ui_texture_cache.h).
// Needs a current GLES 3 context from Init() until it is destroyed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/api/frame_description.h"
#include "frontend/window/ui_texture_cache.h"
#include "platform/core/mat4.h"

namespace plovane {

class GlRenderer {
  public:
    /// Sprites resolve to `contentDir`/art/<sprite>.svg.
    explicit GlRenderer(std::filesystem::path contentDir);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds shaders and meshes in the current context; false with the reason in `error`.
    bool Init(std::string* error);
    /// GL_RENDERER and GL_VERSION of the context ("llvmpipe (LLVM 15…) / OpenGL ES 3.2 Mesa …").
    std::string description() const;

    /// Draws `frame` into a target of its screen size.
    /// Where the game's screen lies in the drawable: its lower-left corner, pixels; the rest of the
    /// drawable is cleared black. Without a call the screen starts at the drawable's corner.
    /// One text or bar track of a measured frame: what it is (the text, or the track's picture), its
    /// rectangle (pixels, bottom-left origin) and its contrast ratio (WCAG, 1 … 21) against what lies
    /// around it. A text on the screen is measured against what was drawn behind it, or against its
    /// outline when it has one; a track (a picture whose name ends in "track") at its edge against the
    /// pixels just outside it.
    struct ContrastSample {
        std::string what;
        bool track = false;
        float screen[4] = {};  // x, y, width, height
        float ratio = 0;
    };
    /// With `on`, the frames drawn measure every screen text's and track's contrast (slower: pixels
    /// are read back as they are drawn).
    void MeasureContrast(bool on) {
        measureContrast_ = on;
        contrast_.clear();
    }
    const std::vector<ContrastSample>& contrastSamples() const { return contrast_; }
    void SetColumn(Vec2 origin) { origin_ = origin; }
    void DrawFrame(const PlvFrame& frame);
    /// The last drawn frame as RGBA bytes, rows bottom first (as the screen's y axis); false when
    /// nothing has been drawn.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h);

    /// What the last DrawFrame asked of the GL.
    struct DrawStats {
        int drawCalls = 0;
        int64_t triangles = 0;
    };
    const DrawStats& lastFrameStats() const { return stats_; }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct Instance {  // one mesh instance as the mesh shader takes it
        float model[16];
        float normal[9];
        float color[4];
    };
    struct UiVertex {
        float x, y, u, v, r, g, b, a;  // position (pixels or canvas units), uv, premultiplied colour
    };
    struct ParticleVertex {
        float x, y, z;     // the particle's centre, world units
        float cx, cy;      // the quad's corner, -1 … 1
        float size;        // diameter, units
        float r, g, b, a;  // premultiplied
    };

    /// stats_ += one draw call of `vertices` vertices (triangles, three each).
    void _countDraw(int vertices) {
        ++stats_.drawCalls;
        stats_.triangles += vertices / 3;
    }
    void _drawSky(const PlvColor& top, const PlvColor& bottom);
    void _warmUp();
    // --- 3D (gl_renderer_3d.cpp) ---
    /// Draws `camera`'s mesh instances, shadows and bursts of `frame`.
    void _drawCamera(const PlvFrame& frame, const PlvCamera& camera);
    /// Draws meshes[0, count) in their order, each run of one mesh in one instanced call; opaque ones
    /// (`opaque`) first gathered by mesh, in their order within it (the depth test decides).
    void _drawMeshes(const PlvCamera& camera, const PlvMeshInstance* meshes, uint32_t count, bool opaque);
    /// Draws instances_ of `mesh`.
    void _drawInstances(const Mesh& mesh);
    void _drawShadows(const PlvCamera& camera, const PlvShadow* shadows, uint32_t count);
    void _buildMeshes();
    const Mesh& _mesh(uint32_t id);
    Mesh _upload(const std::vector<float>& vertices, const std::vector<uint16_t>& indices,
                 bool instanced = true);
    // --- particles (gl_renderer_effects.cpp) ---
    /// particleVertices_ += `burst`'s particles.
    void _appendParticles(const PlvBurst& burst);
    /// Draws particleVertices_ as dots facing `right` × `up` through `viewProjection`.
    void _drawParticleVertices(const Mat4& viewProjection, Vec3 right, Vec3 up, bool depthTest);
    // --- UI (gl_renderer_ui.cpp) ---
    void _drawUi(const PlvFrame& frame);
    void _beginUi();
    /// Binds the UI program, buffers, blending, depth test and matrix again after another pass drew.
    void _restoreUiState();
    void _endUi();
    /// Flushes, then clips the UI to `item`'s clip.
    void _setUiClip(const PlvUiItem& item);
    /// GL's scissor test and box to the current clip.
    void _applyUiClip();
    void _drawText(const PlvFrame& frame, const PlvUiItem& item);
    void _drawTextAt(const PlvFrame& frame, const PlvUiItem& item);
    // --- contrast measurement (gl_renderer_contrast.cpp) ---
    /// Before a text's quads: its block p0 … p1 against what is drawn there now (or against its
    /// outline's colour over that, when outlined).
    void _measureText(const std::string& text, const PlvUiItem& item, Vec2 p0, Vec2 p1);
    /// After a track's quad (its picture's name ends in "track"): its edge against the pixels around it.
    void _measureTrack(const std::string& picture, Vec2 p0, Vec2 p1);
    /// The drawn pixels of the box x, y, w, h (screen pixels), RGBA rows from the bottom.
    std::vector<uint8_t> _readBack(const int box[4]);
    /// The whole pixels of `r` ∩ the screen ∩ the current clip; false when empty.
    bool _measuredBox(const float r[4], int box[4]) const;
    /// A texture of picture `id`, rasterised at `size` for a sprite.
    unsigned _texture(const PlvFrame& frame, uint32_t id, const int32_t size[2]);
    void _quad(unsigned texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, PlvColor bottom, PlvColor top);
    void _flushUi();
    // --- a model view's camera inside the UI ---
    void _drawModelView(const PlvFrame& frame, const PlvCamera& camera);

    std::filesystem::path contentDir_;
    std::unique_ptr<UiTextureCache> textures_;
    unsigned skyProgram_ = 0, meshProgram_ = 0, shadowProgram_ = 0, uiProgram_ = 0, particleProgram_ = 0;
    unsigned emptyVao_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    unsigned instanceVbo_ = 0;      // the instances of one instanced draw
    unsigned disc_ = 0;             // texture: a white disc filling it, premultiplied (rounded shapes)
    std::vector<Mesh> meshes_;      // box, cylinder, sphere
    std::map<int, Mesh> capsules_;  // by height ÷ diameter in tenths
    Mesh shadowQuad_;

    // Per frame.
    DrawStats stats_;
    Vec2 screen_;
    Vec2 origin_{};  // lower-left corner of the screen in the drawable, pixels
    bool measureContrast_ = false;
    std::vector<ContrastSample> contrast_;
    std::vector<ParticleVertex> particleVertices_;
    std::vector<Instance> instances_;
    std::vector<uint32_t> drawOrder_;  // of the opaque instances, gathered by mesh
    std::vector<UiVertex> uiVertices_;
    unsigned uiTexture_ = 0;  // texture of the pending UI vertices
    Mat4 uiMatrix_;
    bool uiDepthTest_ = false;  // a world-space canvas is being drawn
    bool uiClipOn_ = false;
    float uiClip_[4] = {};  // screen pixels (x, y, width, height), while uiClipOn_
};

}  // namespace plovane
