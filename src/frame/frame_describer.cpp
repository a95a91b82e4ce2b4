/*
 * Builds one PlvFrame per call out of vectors the describer owns. _begin empties them and takes
 * over the sounds and vibrations since the previous frame, the describing passes append items, and
 * _finish stores the vectors' addresses and sizes in the frame. The result therefore points into
 * this object and is overwritten by the next call. Picture and clip ids last for the whole run,
 * while string offsets hold for one frame only.
 */
#include "frame/frame_describer.h"

#include <algorithm>

#include "platform/scene/scene.h"
#include "platform/scene/sound_source.h"
#include "platform/services/vibration.h"

namespace plovane {

namespace {
FrameDescriber* g_listening = nullptr;  // the describer the sound sources tell
}  // namespace

FrameDescriber::FrameDescriber() = default;

// Only the describer now listening detaches the callback; destroying an earlier one leaves its
// successor connected.
FrameDescriber::~FrameDescriber() {
    if (g_listening == this) {
        g_listening = nullptr;
        SoundSource::SetListener(nullptr);
    }
}

void FrameDescriber::ListenToSounds() {
    g_listening = this;
    SoundSource::SetListener([](SoundSource& source, bool started) {
        if (g_listening) g_listening->_sound(source, started);
    });
}

void FrameDescriber::_sound(SoundSource& source, bool started) {
    const SoundSourceDef& def = source.def();
    // The candidate id is the table size before insertion, and emplace ignores it for a known
    // clip: clips A, B, A get 0, 1, 0.
    auto [it, added] = clipIds_.emplace(def.clip, uint32_t(clipNames_.size()));
    if (added) clipNames_.push_back(def.clip);
    pendingSounds_.push_back({started ? uint32_t(PLV_SOUND_PLAY) : uint32_t(PLV_SOUND_STOP), source.key(),
                              it->second, def.volume, def.loop ? 1 : 0});
}

uint32_t FrameDescriber::_string(const std::string& text) {
    auto [it, added] = stringOffsets_.emplace(text, uint32_t(strings_.size()));
    // The extra byte copies the terminating zero that StringAt relies on: "ab" at offset 0 takes
    // three bytes, so the next string starts at 3.
    if (added) strings_.insert(strings_.end(), text.c_str(), text.c_str() + text.size() + 1);
    return it->second;
}

uint32_t FrameDescriber::_picture(const std::string& sprite) {
    auto [it, added] = pictureIds_.emplace(sprite, uint32_t(PLV_PICTURE_SPRITES + pictureNames_.size()));
    if (added) pictureNames_.push_back(sprite);
    return it->second;
}

void FrameDescriber::_begin(Vec2 screenPixels) {
    screen_ = screenPixels;
    cameras_.clear();
    meshes_.clear();
    shadows_.clear();
    bursts_.clear();
    ui_.clear();
    strings_.clear();
    stringOffsets_.clear();
    // Events wait in pendingSounds_ between frames; one that arrives after this swap goes into the
    // next description.
    sounds_.swap(pendingSounds_);
    pendingSounds_.clear();
    frame_ = PlvFrame{};
    frame_.size = sizeof(PlvFrame);
    frame_.number = ++frameNumber_;
    frame_.screen[0] = screenPixels.x, frame_.screen[1] = screenPixels.y;
    // The count belongs to the current engine: a new one counts from 0.
    const int vibrations = Vibration::count();
    // A restarted count gives a negative difference, clamped to 0: seen 5, now 0 reports none, and
    // the next vibration reports 1.
    frame_.vibrations = uint32_t(std::max(0, vibrations - vibrationsSeen_));
    vibrationsSeen_ = vibrations;
}

void FrameDescriber::_finish() {
    // The tables of names for the whole run, as strings of this frame.
    pictureOffsets_.clear();
    // Ids outlive strings_, which _begin empties, so the names are stored again each frame; entry
    // i belongs to picture id PLV_PICTURE_SPRITES + i.
    for (const std::string& name : pictureNames_) pictureOffsets_.push_back(_string(name));
    clipOffsets_.clear();
    for (const std::string& name : clipNames_) clipOffsets_.push_back(_string(name));
    // Every string is in: the buffer no longer moves.
    frame_.cameras = cameras_.data(), frame_.cameraCount = uint32_t(cameras_.size());
    frame_.meshes = meshes_.data(), frame_.meshCount = uint32_t(meshes_.size());
    frame_.shadows = shadows_.data(), frame_.shadowCount = uint32_t(shadows_.size());
    frame_.bursts = bursts_.data(), frame_.burstCount = uint32_t(bursts_.size());
    frame_.ui = ui_.data(), frame_.uiCount = uint32_t(ui_.size());
    frame_.strings = strings_.data(), frame_.stringBytes = uint32_t(strings_.size());
    frame_.pictureNames = pictureOffsets_.data(), frame_.pictureCount = uint32_t(pictureOffsets_.size());
    frame_.clipNames = clipOffsets_.data(), frame_.clipCount = uint32_t(clipOffsets_.size());
    frame_.sounds = sounds_.data(), frame_.soundCount = uint32_t(sounds_.size());
}

const PlvFrame& FrameDescriber::Describe(const Scene& active, const Scene& persistent, Vec2 screenPixels) {
    _begin(screenPixels);
    const SkyMaterial& sky = active.sky();
    frame_.skyTop = {sky.top.r, sky.top.g, sky.top.b, 1};
    frame_.skyBottom = {sky.bottom.r, sky.bottom.g, sky.bottom.b, 1};
    // Without a screen area nothing is drawn, yet _finish still delivers the sounds and
    // vibrations.
    if (screenPixels.x > 0 && screenPixels.y > 0) {
        _describe3D(active, persistent);
        _describeUi(active, persistent);
        _describeSceneFade(active);
        _describeAdOverlay();
    }
    _finish();
    return frame_;
}

const PlvFrame& FrameDescriber::DescribeStateOnly(Vec2 screenPixels) {
    _begin(screenPixels);
    _describeAdOverlay();
    // Must come before _finish, which records the address and count of ui_.
    ui_.clear();  // its state, not its drawing
    _finish();
    return frame_;
}

// The reference holds only until the next item is added, since ui_ may then reallocate.
PlvUiItem& FrameDescriber::_item(uint32_t kind) {
    PlvUiItem& item = ui_.emplace_back();
    item.kind = kind;
    item.clipOn = uiClipOn_ ? 1 : 0;
    if (uiClipOn_)
        item.clip[0] = uiClip_.x, item.clip[1] = uiClip_.y, item.clip[2] = uiClip_.width,
        item.clip[3] = uiClip_.height;
    return item;
}

void FrameDescriber::_canvas(const Mat4& matrix, bool depthTest) {
    PlvUiItem& item = _item(PLV_UI_CANVAS);
    std::copy(matrix.m, matrix.m + 16, item.matrix.m);
    item.depthTest = depthTest ? 1 : 0;
}

// Expects a premultiplied colour. _describeImage passes a fill of 0.25 as both a quarter of the
// width and a uv1.x of 0.25, which crops the picture instead of squeezing it.
void FrameDescriber::_quad(uint32_t picture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    PlvUiItem& item = _item(PLV_UI_QUAD);
    item.picture = picture;
    item.p0[0] = p0.x, item.p0[1] = p0.y, item.p1[0] = p1.x, item.p1[1] = p1.y;
    item.uv0[0] = uv0.x, item.uv0[1] = uv0.y, item.uv1[0] = uv1.x, item.uv1[1] = uv1.y;
    item.color = {c.r, c.g, c.b, c.a};
    item.colorTop = item.color;
}

}  // namespace plovane
