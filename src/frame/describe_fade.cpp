// The short fade between map scenes: the scene change itself is one plain load, and the new map then
// comes up out of the dusk colour over kFadeFrames frames, so a restart or the next map never cuts.
#include "frame/frame_describer.h"
#include "platform/scene/scene.h"

namespace plovane {

namespace {
bool IsMapScene(const std::string& name) {
    return name.rfind("Map", 0) == 0;
}
}  // namespace

void FrameDescriber::_describeSceneFade(const Scene& active) {
    if (&active != fadeScene_ || active.name() != fadeSceneName_) {
        // From one map scene to another (or the same one again): fade in; into the first map, no.
        if (IsMapScene(fadeSceneName_) && IsMapScene(active.name())) fadeFramesLeft_ = kFadeFrames;
        fadeScene_ = &active;
        fadeSceneName_ = active.name();
    }
    if (fadeFramesLeft_ <= 0) return;
    const float alpha = 0.85f * float(fadeFramesLeft_) / float(kFadeFrames);
    --fadeFramesLeft_;
    frame_.fade = alpha;
    uiClipOn_ = false;
    _canvas(Mat4::Ortho(screen_.x, screen_.y), false);
    const Color dusk{0.106f * alpha, 0.133f * alpha, 0.2f * alpha, alpha};  // premultiplied
    _quad(PLV_PICTURE_WHITE, {0, 0}, screen_, {0, 1}, {1, 0}, dusk);
}

}  // namespace plovane
