// FrameDescriber: fills the frame description (frontend/api/frame_description.h) from the scenes at the
// end of each game frame, for a front end to draw and play. Each frame, in draw order:
//   1 sky      the active scene's sky, a vertical gradient from its top to its bottom colour
//   2 3D       every MeshRenderer of both scenes through the main camera, those outside its view left
//              out; opaque solids near to far, then a soft blob shadow on the ground under each node
//              tagged "Player", then translucent solids far to near, then the bursts of the playing
//              particle effects that are not under a screen canvas; what sits under a node with an
//              Animator is posed from its state (describe_pose.cpp); the targets of every ModelView
//              under a root canvas are left out, wherever they stand
//   3 UI       every enabled root canvas in draw order (world-space canvases through the camera), each
//              tree in hierarchy order, children over parents and later siblings over earlier ones:
//              images (SVG sprites or plain boxes; tint, alpha, horizontal fill), texts, canvas group
//              alpha multiplying down, buttons that are not interactable greyed out; on screen
//              canvases also: a scroll view's content clipped to its viewport (nested clips
//              intersect), a ModelView's target in its rectangle through a camera of its own
//              (describe_model_view.cpp), particle effects as flat bursts at their node
//   4 fade     the dusk over a change from one map scene to another (describe_fade.cpp)
//   5 ads      the sandbox advertisement on screen, over everything (describe_ads.cpp)
// and, once it listens, the sound sources started and stopped and the vibrations since the last
// frame. Main thread only; one describer listens to the sound sources of the current engine at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/api/frame_description.h"
#include "platform/core/mat4.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

class Animator;
class ModelView;
class Node;
class Scene;
class SoundSource;
struct ParticleEffectDef;

class FrameDescriber {
  public:
    FrameDescriber();
    ~FrameDescriber();
    FrameDescriber(const FrameDescriber&) = delete;
    FrameDescriber& operator=(const FrameDescriber&) = delete;

    /// Describes what `active` and `persistent` show on a screen of `screenPixels`. The description
    /// stays valid until the next call.
    const PlvFrame& Describe(const Scene& active, const Scene& persistent, Vec2 screenPixels);
    /// A frame that is not drawn: the ad overlay's state alone. Call it for every frame not described
    /// whole, so that the countdown of a full-screen ad is followed from its start.
    const PlvFrame& DescribeStateOnly(Vec2 screenPixels);
    const PlvFrame& frame() const { return frame_; }
    /// From now on, every start and stop of a sound source of the current engine goes into the next
    /// description (call it once the game's engine exists).
    void ListenToSounds();

    /// The string at `offset` of the frame's strings.
    const char* StringAt(uint32_t offset) const { return strings_.data() + offset; }

    /// Where the full-screen ad's close button is on a screen of `screenPixels`, pixels from the
    /// bottom left.
    static Rect AdCloseButtonRect(Vec2 screenPixels);
    /// The banner strip along the bottom edge, pixels from the bottom left.
    static Rect AdBannerRect(Vec2 screenPixels);

  private:
    struct Solid {  // one MeshRenderer to draw this frame
        uint32_t mesh;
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
    struct Eye {  // the camera being collected for
        Mat4 view, viewProjection;
        float tanHalfFovY = 0, tanHalfFovX = 0, near = 0, far = 0;
        Vec3 toLight{0, 1, 0};
    };

    void _begin(Vec2 screenPixels);
    void _finish();
    uint32_t _string(const std::string& text);
    uint32_t _picture(const std::string& sprite);
    void _sound(SoundSource& source, bool started);

    // --- 3D (describe_3d.cpp) ---
    void _describe3D(const Scene& active, const Scene& persistent);
    /// Collects the solids and bursts of `node`'s subtree; `pose` is the nearest Animator above it.
    /// Effects under a screen canvas (`underScreenCanvas`) are left to the UI pass; subtrees that
    /// are ModelView targets are skipped below `node`. Solids outside the view are dropped while
    /// `cullToView_` is on.
    void _collectSolids(const Node& node, const Mat4& parentWorld, int player, const Animator* pose,
                        bool underScreenCanvas);
    /// `node`'s world matrix as drawn: `parentWorld`, its local transform, then the pose that the
    /// nearest Animator (`pose`, which the node's own Animator replaces) gives it.
    static Mat4 _drawnWorld(const Node& node, const Mat4& parentWorld, const Animator*& pose);
    /// A camera of the frame from eye_ and the collected solids_, players_ and bursts_.
    PlvCamera& _addCamera(const int viewport[4], const int scissor[4], bool clearDepth);
    // --- poses (describe_pose.cpp) ---
    /// The extra local transform that `animator`'s state gives `node`: the whole body at the node
    /// with the Animator (`modelRoot`), a limb or a lid below it by name; identity for the rest.
    static Mat4 _poseOffset(const Animator& animator, const Node& node, bool modelRoot);
    // --- model views (describe_model_view.cpp) ---
    /// modelViewTargets_ := the targets of every ModelView under the scenes' root canvases.
    void _collectModelViewTargets(const Scene& active, const Scene& persistent);
    void _collectModelViewTargets(const Node& node);
    bool _isModelViewTarget(const Node& node) const;
    /// The drawn world matrix of `node`'s parent and the nearest Animator above `node`.
    static void _parentWorldAndPose(const Node& node, Mat4& parentWorld, const Animator*& pose);
    /// `view`'s target in `frame`'s screen rectangle (within the current clip), through a camera of
    /// its own.
    void _describeModelView(const ModelView& view, const UiFrame& frame);
    // --- UI (describe_ui.cpp) ---
    void _describeUi(const Scene& active, const Scene& persistent);
    /// A canvas item: the items after it go through `matrix`, with a depth test when `depthTest`.
    void _canvas(const Mat4& matrix, bool depthTest);
    /// `node` and its subtree; `alpha` is the product of the canvas groups above it.
    void _describeUiNode(const Node& node, const UiFrame& frame, float alpha);
    void _describeImage(const Node& node, const UiFrame& frame, float alpha);
    void _describeText(const Node& node, const UiFrame& frame, float alpha);
    void _describeUiParticles(const ParticleEffectDef& def, float seconds, uint64_t seed,
                              const UiFrame& frame, float alpha);
    /// Pixels per reference unit at which the node's pictures and texts are rasterised.
    float _rasterPixelsPerUnit(const UiFrame& frame) const;
    /// A new UI item of `kind` under the current clip.
    PlvUiItem& _item(uint32_t kind);
    void _quad(uint32_t picture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color premultiplied);
    /// The whole pixels of `r` ∩ the current clip; false when it is empty.
    bool _clipBox(Rect r, int box[4]) const;
    // --- the fade between map scenes (describe_fade.cpp) ---
    void _describeSceneFade(const Scene& active);
    // --- advertisements (describe_ads.cpp) ---
    void _describeAdOverlay();
    /// `text` at `pixelSize` centred on `at` (or starting at x = `leftEdge` when that is 0 or more).
    void _text(const std::string& text, float pixelSize, Vec2 at, Color premultiplied, float leftEdge = -1);
    void _roundedRect(Rect r, float radiusPixels, Color premultiplied);
    void _gradientQuad(Vec2 p0, Vec2 p1, Color bottom, Color top);

    PlvFrame frame_{};
    uint64_t frameNumber_ = 0;
    std::vector<PlvCamera> cameras_;
    std::vector<PlvMeshInstance> meshes_;
    std::vector<PlvShadow> shadows_;
    std::vector<PlvBurst> bursts_;
    std::vector<PlvUiItem> ui_;
    std::vector<char> strings_;
    std::map<std::string, uint32_t> stringOffsets_;  // this frame's, so that a string is stored once
    std::vector<std::string> pictureNames_;          // by picture id less PLV_PICTURE_SPRITES, for the run
    std::map<std::string, uint32_t> pictureIds_;
    std::vector<uint32_t> pictureOffsets_, clipOffsets_;
    std::vector<std::string> clipNames_;  // by clip id, for the run
    std::map<std::string, uint32_t> clipIds_;
    std::vector<PlvSoundEvent> sounds_, pendingSounds_;
    int vibrationsSeen_ = 0;

    // While collecting.
    Vec2 screen_;
    Color fogColor_;
    bool haveCamera_ = false;
    Eye eye_;
    std::vector<Solid> solids_;
    std::vector<Player> players_;
    std::vector<PlvBurst> collectedBursts_;
    bool cullToView_ = true;                     // _collectSolids drops solids outside the view
    std::vector<const Node*> modelViewTargets_;  // not drawn by the main camera
    bool uiDepthTest_ = false;                   // a world-space canvas is being described
    float uiPixelsPerPlaneUnit_ = 1;             // screen pixels per unit of the canvas' frame space
    float uiCanvasPixelsPerUnit_ = 1;            // screen pixels per reference unit at the canvas' own scale
    struct PendingClip {  // a scroll view met above: its content is clipped to `viewport`
        const Node* content;
        Rect viewport;  // screen pixels
    };
    std::vector<PendingClip> uiPendingClips_;
    bool uiClipOn_ = false;
    Rect uiClip_;  // screen pixels, while uiClipOn_

    // Across frames.
    static constexpr int kFadeFrames = 18;  // 0.3 s at 60 frames a second
    const Scene* fadeScene_ = nullptr;      // compared only, never followed
    std::string fadeSceneName_;
    int fadeFramesLeft_ = 0;
    float adCountdownSeconds_ = 0;  // the full-screen ad's countdown length, as far as seen
};

}  // namespace plovane
