// GlRenderer: the window renderer, OpenGL ES 3.0. Each frame, into the current GL context's default
// framebuffer:
//   1 sky      the active scene's sky, a vertical gradient from its top to its bottom colour
//   2 3D       every MeshRenderer of both scenes through the main camera, one directional light plus
//              ambient light; opaque solids front to back, then a soft blob shadow on the ground under
//              each node tagged "Player", then translucent solids back to front, then the bursts of
//              the playing particle effects that are not under a screen canvas; what sits under a
//              node with an Animator is posed from its state (gl_renderer_pose.cpp); the targets of
//              every ModelView under a root canvas are left out, wherever they stand
//   3 UI       every enabled root canvas in draw order (world-space canvases through the camera), each
//              tree in hierarchy order, children over parents and later siblings over earlier ones:
//              images (SVG sprites or plain boxes; tint, alpha, horizontal fill), texts, canvas group
//              alpha multiplying down, buttons that are not interactable greyed out; on screen
//              canvases also: a scroll view's content clipped to its viewport (scissor, nested clips
//              intersect), a ModelView's target drawn in its rectangle through a camera of its own
//              (gl_renderer_model_view.cpp), particle effects as flat bursts at their node
//   4 ads      the sandbox advertisement on screen, over everything (gl_renderer_ads.cpp)
// Needs a current GLES 3 context from Init() until it is destroyed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/window/mat4.h"
#include "frontend/window/renderer.h"
#include "frontend/window/ui_texture_cache.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/particle_effect.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

class Animator;
class ModelView;
class Node;
class Scene;
struct UiFrame;

class GlRenderer : public Renderer {
  public:
    /// Sprites resolve to `contentDir`/art/<sprite>.svg.
    explicit GlRenderer(std::filesystem::path contentDir);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds shaders and meshes in the current context; false with the reason in `error`.
    bool Init(std::string* error);
    /// GL_RENDERER and GL_VERSION of the context ("llvmpipe (LLVM 15…) / OpenGL ES 3.2 Mesa …").
    std::string description() const;

    void DrawFrame(const Scene& active, const Scene& persistent, Vec2 screenPixels) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;

    /// Where the full-screen ad's close button is drawn on a screen of `screenPixels`, pixels from
    /// the bottom left (the window sends clicks inside it to the overlay).
    static Rect AdCloseButtonRect(Vec2 screenPixels);
    /// The banner strip along the bottom edge, pixels from the bottom left.
    static Rect AdBannerRect(Vec2 screenPixels);
    /// Call after every game frame, drawn or not: keeps the length of the full-screen ad's countdown
    /// (a rewarded ad shows how much of it has been watched).
    void NoteAdOverlay();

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
    struct Solid {  // one MeshRenderer to draw this frame
        const Mesh* mesh;
        Mat4 model;
        Color color;
        float viewDepth;  // distance ahead of the camera, units
        int player;       // index of the "Player" node it sits under, or -1
        bool castsShadow;
        Vec3 boundsMin, boundsMax;  // world units
    };
    struct Player {  // a node tagged "Player": where its blob shadow goes
        Vec3 feet;
        Vec3 footprintMin{1e30f, 1e30f, 1e30f}, footprintMax{-1e30f, -1e30f, -1e30f};
    };
    struct UiVertex {
        float x, y, u, v, r, g, b, a;  // position (pixels or canvas units), uv, premultiplied colour
    };
    struct Burst {    // a playing particle effect
        Vec3 origin;  // world units
        ParticleEffectDef def;
        float seconds;  // since it started
        uint64_t seed;  // the effect's key: its particles' draws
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
    void _drawSky(const Scene& active);
    void _warmUp();
    // --- 3D (gl_renderer_3d.cpp) ---
    void _draw3D(const Scene& active, const Scene& persistent, Vec2 screenPixels);
    /// Collects the solids and bursts of `node`'s subtree; `pose` is the nearest Animator above it.
    /// Effects under a screen canvas (`underScreenCanvas`) are left to the UI pass; subtrees that
    /// are ModelView targets are skipped below `node`. Solids outside the view are dropped while
    /// `cullToView_` is on.
    void _collectSolids(const Node& node, const Mat4& parentWorld, int player, const Animator* pose,
                        bool underScreenCanvas);
    /// `node`'s world matrix as drawn: `parentWorld`, its local transform, then the pose that the
    /// nearest Animator (`pose`, which the node's own Animator replaces) gives it.
    static Mat4 _drawnWorld(const Node& node, const Mat4& parentWorld, const Animator*& pose);
    /// Draws solids_ and the players_' shadows with the camera set up.
    void _drawCollected();
    /// Draws solids_[begin, end).
    void _drawSolids(size_t begin, size_t end);
    /// Shadows fall on the first `opaqueCount` solids.
    void _drawBlobShadows(size_t opaqueCount);
    void _buildMeshes();
    const Mesh& _meshFor(MeshShape shape, Vec3 size);
    Mesh _upload(const std::vector<float>& vertices, const std::vector<uint16_t>& indices);
    // --- poses (gl_renderer_pose.cpp) ---
    /// The extra local transform that `animator`'s state gives `node`: the whole body at the node
    /// with the Animator (`modelRoot`), a limb or a lid below it by name; identity for the rest.
    static Mat4 _poseOffset(const Animator& animator, const Node& node, bool modelRoot);
    // --- model views (gl_renderer_model_view.cpp) ---
    /// modelViewTargets_ := the targets of every ModelView under the scenes' root canvases.
    void _collectModelViewTargets(const Scene& active, const Scene& persistent);
    void _collectModelViewTargets(const Node& node);
    bool _isModelViewTarget(const Node& node) const;
    /// The drawn world matrix of `node`'s parent and the nearest Animator above `node`.
    static void _parentWorldAndPose(const Node& node, Mat4& parentWorld, const Animator*& pose);
    /// Draws `view`'s target into `frame`'s screen rectangle (within the current clip), then puts
    /// the UI state back.
    void _drawModelView(const ModelView& view, const UiFrame& frame);
    // --- particles (gl_renderer_effects.cpp) ---
    /// The 3D pass's bursts_, through the main camera.
    void _drawParticles();
    /// particleVertices_ += `burst`'s particles; `unitScale` maps the def's units to the drawing's,
    /// `flat` drops depth (the burst seen from the front), `alpha` multiplies the colour.
    void _appendParticles(const Burst& burst, float unitScale, bool flat, float alpha);
    /// Draws particleVertices_ as dots facing `right` × `up` through `viewProjection`.
    void _drawParticleVertices(const Mat4& viewProjection, Vec3 right, Vec3 up, bool depthTest);
    /// A playing `effect` on a node of a screen canvas: a flat burst centred on the node's rectangle.
    void _drawUiParticles(const ParticleEffect& effect, const UiFrame& frame, float alpha);
    // --- UI (gl_renderer_ui.cpp) ---
    void _drawUi(const Scene& active, const Scene& persistent, Vec2 screenPixels);
    void _beginUi(Vec2 screenPixels);
    /// Binds the UI program, buffers, blending, depth test and matrix again after another pass drew.
    void _restoreUiState();
    void _endUi();
    /// Flushes, then clips the UI to `clip` (screen pixels) or, with `on` false, to nothing.
    void _setUiClip(bool on, Rect clip);
    /// GL's scissor test and box to the current clip.
    void _applyUiClip();
    /// The scissor box of `r` ∩ the current clip, in whole pixels; false when it is empty.
    bool _clipBox(Rect r, int box[4]) const;
    /// Draws `node` and its subtree; `alpha` is the product of the canvas groups above it.
    void _drawUiNode(const Node& node, const UiFrame& frame, float alpha);
    void _drawImage(const Node& node, const UiFrame& frame, float alpha);
    void _drawText(const Node& node, const UiFrame& frame, float alpha);
    /// Pixels per reference unit at which the node's pictures and texts are rasterised.
    float _rasterPixelsPerUnit(const UiFrame& frame) const;
    void _quad(unsigned texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color premultiplied);
    void _flushUi();
    // --- advertisements (gl_renderer_ads.cpp) ---
    void _drawAdOverlay(Vec2 screenPixels);
    /// `text` at `pixelSize` centred on `at` (or starting at x = `leftEdge` when that is 0 or more).
    void _text(const std::string& text, float pixelSize, Vec2 at, Color premultiplied, float leftEdge = -1);
    void _roundedRect(Rect r, float radiusPixels, Color premultiplied);
    void _gradientQuad(unsigned texture, Vec2 p0, Vec2 p1, Color bottom, Color top);
    // --- the fade between map scenes (gl_renderer_fade.cpp) ---
    void _drawSceneFade(const Scene& active, Vec2 screenPixels);
    static constexpr int kFadeFrames = 18;  // 0.3 s at 60 frames a second
    const Scene* fadeScene_ = nullptr;      // compared only, never followed
    std::string fadeSceneName_;
    int fadeFramesLeft_ = 0;

    std::filesystem::path contentDir_;
    std::unique_ptr<UiTextureCache> textures_;
    unsigned skyProgram_ = 0, meshProgram_ = 0, shadowProgram_ = 0, uiProgram_ = 0, particleProgram_ = 0;
    unsigned emptyVao_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    unsigned disc_ = 0;             // texture: a white disc filling it, premultiplied (rounded shapes)
    std::vector<Mesh> meshes_;      // box, cylinder, sphere
    std::map<int, Mesh> capsules_;  // by height ÷ diameter in tenths; a map, so solids_ may point in
    Mesh shadowQuad_;

    // Per frame.
    DrawStats stats_;
    Vec2 screen_;
    bool haveCamera_ = false;
    Mat4 view_, viewProjection_;
    Vec3 toLight_{0, 1, 0};  // unit, towards the sun
    Color fogColor_;
    float tanHalfFovY_ = 0, tanHalfFovX_ = 0, near_ = 0, far_ = 0;
    std::vector<Solid> solids_;
    std::vector<Player> players_;
    std::vector<Burst> bursts_;
    bool cullToView_ = true;                     // _collectSolids drops solids outside the view
    std::vector<const Node*> modelViewTargets_;  // not drawn by the main camera
    std::vector<ParticleVertex> particleVertices_;
    float adCountdownSeconds_ = 0;  // the full-screen ad's countdown length, as far as seen
    std::vector<UiVertex> uiVertices_;
    unsigned uiTexture_ = 0;  // texture of the pending UI vertices
    Mat4 uiMatrix_;
    bool uiDepthTest_ = false;         // a world-space canvas is being drawn
    float uiPixelsPerPlaneUnit_ = 1;   // screen pixels per unit of the canvas' frame space
    float uiCanvasPixelsPerUnit_ = 1;  // screen pixels per reference unit at the canvas' own scale
    struct PendingClip {               // a scroll view met above: its content is clipped to `viewport`
        const Node* content;
        Rect viewport;  // screen pixels
    };
    std::vector<PendingClip> uiPendingClips_;
    bool uiClipOn_ = false;
    Rect uiClip_;  // screen pixels, while uiClipOn_
};

}  // namespace plovane
