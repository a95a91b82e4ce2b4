/*
 * Copies a frame description into owned vectors and strings, then answers questions by scanning
 * them. The constructor turns string offsets into text while the frame's arrays are still valid.
 * Texts and sprite names share one field, so the lookups test an item's kind before its string.
 */
#include "frontend/record/frame_record.h"

#include <algorithm>

namespace plovane {

FrameRecord::FrameRecord(const PlvFrame& frame)
    : cameras(frame.cameras, frame.cameras + frame.cameraCount),
      meshes(frame.meshes, frame.meshes + frame.meshCount),
      shadows(frame.shadows, frame.shadows + frame.shadowCount),
      bursts(frame.bursts, frame.bursts + frame.burstCount),
      hasMainCamera(frame.hasMainCamera != 0),
      ad(frame.ad),
      fade(frame.fade),
      screen{frame.screen[0], frame.screen[1]} {
    for (uint32_t i = 0; i < frame.uiCount; ++i) {
        const PlvUiItem& from = frame.ui[i];
        // Each source item gets one entry, even a kind the switch below skips, so an index in `ui`
        // is also the index in the frame's list.
        RecordedUiItem& item = ui.emplace_back();
        item.kind = from.kind;
        item.clipped = from.clipOn != 0;
        std::copy(from.clip, from.clip + 4, item.clip);
        item.alpha = from.color.a;
        item.camera = from.camera;
        switch (from.kind) {
            case PLV_UI_QUAD:
                item.picture = from.picture;
                // The name table starts at the first sprite id: picture 5 reads pictureNames[3].
                // The first test keeps the unsigned subtraction from wrapping for built-in
                // pictures; the second leaves the name empty for an id past the table.
                if (from.picture >= PLV_PICTURE_SPRITES &&
                    from.picture - PLV_PICTURE_SPRITES < frame.pictureCount)
                    item.text = frame.strings + frame.pictureNames[from.picture - PLV_PICTURE_SPRITES];
                item.x0 = from.p0[0], item.y0 = from.p0[1], item.x1 = from.p1[0], item.y1 = from.p1[1];
                break;
            case PLV_UI_TEXT:
            case PLV_UI_TEXT_AT:
                if (from.text < frame.stringBytes) item.text = frame.strings + from.text;
                item.x0 = item.x1 = from.at[0], item.y0 = item.y1 = from.at[1];
                break;
            default:
                break;
        }
    }
}

std::vector<std::string> FrameRecord::Texts() const {
    std::vector<std::string> texts;
    for (const RecordedUiItem& item : ui)
        if (item.kind == PLV_UI_TEXT || item.kind == PLV_UI_TEXT_AT) texts.push_back(item.text);
    return texts;
}

std::vector<std::string> FrameRecord::Sprites() const {
    std::vector<std::string> sprites;
    // Quads a, b, a give a, b: the search through the names found so far drops repeats.
    for (const RecordedUiItem& item : ui)
        if (item.kind == PLV_UI_QUAD && !item.text.empty() &&
            std::find(sprites.begin(), sprites.end(), item.text) == sprites.end())
            sprites.push_back(item.text);
    return sprites;
}

int FrameRecord::IndexOfText(const std::string& text) const {
    for (size_t i = 0; i < ui.size(); ++i)
        if ((ui[i].kind == PLV_UI_TEXT || ui[i].kind == PLV_UI_TEXT_AT) && ui[i].text == text) return int(i);
    return -1;
}

int FrameRecord::IndexOfSprite(const std::string& sprite) const {
    // An empty `sprite` matches the first quad without a name, such as a built-in picture.
    for (size_t i = 0; i < ui.size(); ++i)
        if (ui[i].kind == PLV_UI_QUAD && ui[i].text == sprite) return int(i);
    return -1;
}

uint32_t FrameRecord::MeshCount(uint32_t camera) const {
    return camera < cameras.size() ? cameras[camera].meshCount : 0;
}

}  // namespace plovane
