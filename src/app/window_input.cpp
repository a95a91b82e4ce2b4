#include "app/window_input.h"

#include "frame/frame_describer.h"
#include "platform/scene/input.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
constexpr Vec2 kOffScreen{-1e4f, -1e4f};  // a release here lands on no button
}

bool WindowInput::Deliver(const PlvInputEvent* events, uint32_t count, Input& input, Vec2 screen) {
    if (AdOverlay::isShowing() && gameHeld_) {
        // The ad came up under a held finger: lift it off the screen, which clicks nothing.
        input.InjectRelease(kOffScreen);
        gameHeld_ = false;
    }
    bool open = true;
    for (uint32_t i = 0; i < count; ++i) {
        const PlvInputEvent& e = events[i];
        const Vec2 at{e.x, e.y};
        if (e.kind == PLV_INPUT_CLOSE) {
            open = false;
            continue;
        }
        if (e.kind == PLV_INPUT_MOVE) {
            if (!AdOverlay::isShowing()) input.InjectMove(at);
            continue;
        }
        if (!listening_) continue;  // a replay plays its own input
        const bool press = e.kind == PLV_INPUT_PRESS;
        if (AdOverlay::isShowing()) {
            const bool inside =
                AdOverlay::closeButtonShown() && FrameDescriber::AdCloseButtonRect(screen).Contains(at);
            if (press) {
                closePressed_ = inside;
            } else {
                if (closePressed_ && inside) AdOverlay::Close();
                closePressed_ = false;
            }
            continue;
        }
        closePressed_ = false;
        if (press) {
            if (e.source != PLV_SOURCE_KEY && AdOverlay::bannerShown() &&
                FrameDescriber::AdBannerRect(screen).Contains(at))
                continue;
            input.InjectPress(at);
            gameHeld_ = true;
        } else if (gameHeld_) {  // a press the ad took away has been released already
            input.InjectRelease(at);
            gameHeld_ = false;
        }
    }
    return open;
}

}  // namespace plovane
