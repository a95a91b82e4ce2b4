// FrameRecord: the recording front end. Keeps a copy of one frame description that owns its strings,
// so that a test can ask what the frame showed: the UI items in draw order with their clips and
// alpha, the mesh instances of each camera, the ad overlay and the fade. It reads the description
// only, as every front end does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/api/frame_description.h"

namespace plovane {

/// One UI item of a recorded frame.
struct RecordedUiItem {
    uint32_t kind = PLV_UI_QUAD;
    std::string text;      // a text run's text; a quad's sprite name (empty for the built-in pictures)
    uint32_t picture = 0;  // quads
    bool clipped = false;
    float clip[4] = {};                    // x, y, width, height in pixels, while clipped
    float alpha = 0;                       // of its colour (premultiplied colours: its coverage)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quads: corners; texts at a point: the point
    uint32_t camera = 0;                   // model views
};

class FrameRecord {
  public:
    FrameRecord() = default;
    explicit FrameRecord(const PlvFrame& frame);

    std::vector<RecordedUiItem> ui;
    std::vector<PlvCamera> cameras;
    std::vector<PlvMeshInstance> meshes;
    std::vector<PlvShadow> shadows;
    std::vector<PlvBurst> bursts;
    bool hasMainCamera = false;
    PlvAdOverlay ad{};
    float fade = 0;
    float screen[2] = {};

    /// The texts of the text runs, in draw order.
    std::vector<std::string> Texts() const;
    /// The sprite names of the quads, in draw order (each once, at its first place).
    std::vector<std::string> Sprites() const;
    /// The index in `ui` of the first text run reading `text`, or -1.
    int IndexOfText(const std::string& text) const;
    /// The index in `ui` of the first quad of `sprite`, or -1.
    int IndexOfSprite(const std::string& sprite) const;
    /// Mesh instances of camera `camera`; 0 for a camera the frame does not have.
    uint32_t MeshCount(uint32_t camera) const;
};

}  // namespace plovane
