// GlRenderer: the window renderer, OpenGL ES 3.0. Each frame, into the current GL context's default
// framebuffer:
//   1 sky      the active scene's sky, a vertical gradient from its top to its bottom colour
//   2 3D       every MeshRenderer of both scenes through the main camera, one directional light plus
//              ambient light; opaque solids front to back, then a soft blob shadow on the ground under
//              each node tagged "Player", then translucent solids back to front
//   3 UI       every enabled root canvas in draw order (world-space canvases through the camera), each
//              tree in hierarchy order, children over parents and later siblings over earlier ones:
//              images (SVG sprites or plain boxes; tint, alpha, horizontal fill), texts, canvas group
//              alpha multiplying down, buttons that are not interactable greyed out
// Needs a current GLES 3 context from Init() until it is destroyed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/mat4.h"
#include "app/renderer.h"
#include "app/ui_texture_cache.h"
#include "platform/mesh_renderer.h"

namespace plovane {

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

    void _DrawSky(const Scene& active);
    // --- 3D (gl_renderer_3d.cpp) ---
    void _Draw3D(const Scene& active, const Scene& persistent, Vec2 screenPixels);
    void _CollectSolids(const Node& node, const Mat4& parentWorld, int player);
    /// Draws solids_[begin, end).
    void _DrawSolids(size_t begin, size_t end);
    /// Shadows fall on the first `opaqueCount` solids.
    void _DrawBlobShadows(size_t opaqueCount);
    void _BuildMeshes();
    const Mesh& _MeshFor(MeshShape shape, Vec3 size);
    Mesh _Upload(const std::vector<float>& vertices, const std::vector<uint16_t>& indices);
    // --- UI (gl_renderer_ui.cpp) ---
    void _DrawUi(const Scene& active, const Scene& persistent, Vec2 screenPixels);
    /// Draws `node` and its subtree; `alpha` is the product of the canvas groups above it.
    void _DrawUiNode(const Node& node, const UiFrame& frame, float alpha);
    void _DrawImage(const Node& node, const UiFrame& frame, float alpha);
    void _DrawText(const Node& node, const UiFrame& frame, float alpha);
    /// Pixels per reference unit at which the node's pictures and texts are rasterised.
    float _RasterPixelsPerUnit(const UiFrame& frame) const;
    void _Quad(unsigned texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color premultiplied);
    void _FlushUi();

    std::filesystem::path contentDir_;
    std::unique_ptr<UiTextureCache> textures_;
    unsigned skyProgram_ = 0, meshProgram_ = 0, shadowProgram_ = 0, uiProgram_ = 0;
    unsigned emptyVao_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    std::vector<Mesh> meshes_;                    // box, cylinder, sphere
    std::vector<std::pair<int, Mesh>> capsules_;  // by height ÷ diameter in tenths
    Mesh shadowQuad_;

    // Per frame.
    Vec2 screen_;
    bool haveCamera_ = false;
    Mat4 view_, viewProjection_;
    Color fogColor_;
    float tanHalfFovY_ = 0, tanHalfFovX_ = 0, near_ = 0, far_ = 0;
    std::vector<Solid> solids_;
    std::vector<Player> players_;
    std::vector<UiVertex> uiVertices_;
    unsigned uiTexture_ = 0;  // texture of the pending UI vertices
    Mat4 uiMatrix_;
    bool uiDepthTest_ = false;         // a world-space canvas is being drawn
    float uiPixelsPerPlaneUnit_ = 1;   // screen pixels per unit of the canvas' frame space
    float uiCanvasPixelsPerUnit_ = 1;  // screen pixels per reference unit at the canvas' own scale
};

}  // namespace plovane
