// The sandbox advertisements in the frame description, over everything, from the AdOverlay's state:
//   banner      a light strip along the bottom edge reading "Advertisement"
//   full screen a dark backdrop with a card reading "Advertisement"; top right a countdown disc,
//               then, once it has run out, the close button (the window sends clicks on it to the
//               overlay); a rewarded ad also shows how much of it has been watched
// Sizes follow the UI's 1080 × 1920 reference, fitted inside the screen; texts are localised.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/frame_describer.h"
#include "platform/services/localization.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;
constexpr float kBannerShare = 0.14f;  // banner height ÷ screen width, as a phone's 50 of 360 points

/// Pixels per reference unit: the whole 1080 × 1920 reference fits on the screen.
float Unit(Vec2 screen) {
    return std::max(1e-3f, std::min(screen.x / kReferenceWidth, screen.y / kReferenceHeight));
}

Color Rgb(unsigned rgb, float alpha = 1) {
    return {float((rgb >> 16) & 255) / 255 * alpha, float((rgb >> 8) & 255) / 255 * alpha,
            float(rgb & 255) / 255 * alpha, alpha};  // premultiplied
}

std::string Localised(const std::string& key) {
    return Localization::Get(key);
}
}  // namespace

Rect FrameDescriber::AdCloseButtonRect(Vec2 screen) {
    float u = Unit(screen);
    float w = 300 * u, h = 110 * u, margin = 48 * u;
    return {screen.x - margin - w, screen.y - margin - h, w, h};
}

Rect FrameDescriber::AdBannerRect(Vec2 screen) {
    return {0, 0, screen.x, std::round(std::min(screen.x * kBannerShare, screen.y * 0.2f))};
}

void FrameDescriber::_describeAdOverlay() {
    const Vec2 screen = screen_;
    const bool fullScreen = AdOverlay::isShowing();
    if (!fullScreen)
        adCountdownSeconds_ = 0;
    else
        adCountdownSeconds_ = std::max(adCountdownSeconds_, AdOverlay::secondsLeft());  // the longest seen
    PlvAdOverlay& ad = frame_.ad;
    ad.fullScreen = !fullScreen                                 ? uint32_t(PLV_AD_NONE)
                    : AdOverlay::format() == AdFormat::Rewarded ? uint32_t(PLV_AD_REWARDED)
                                                                : uint32_t(PLV_AD_INTERSTITIAL);
    ad.secondsLeft = fullScreen ? AdOverlay::secondsLeft() : 0;
    ad.closeButtonShown = fullScreen && AdOverlay::closeButtonShown() ? 1 : 0;
    const Rect close = AdCloseButtonRect(screen), strip = AdBannerRect(screen);
    ad.closeButton[0] = close.x, ad.closeButton[1] = close.y, ad.closeButton[2] = close.width,
    ad.closeButton[3] = close.height;
    ad.bannerShown = AdOverlay::bannerShown() ? 1 : 0;
    ad.banner[0] = strip.x, ad.banner[1] = strip.y, ad.banner[2] = strip.width, ad.banner[3] = strip.height;
    if (!fullScreen && !AdOverlay::bannerShown()) return;
    uiClipOn_ = false;
    _canvas(Mat4::Ortho(screen.x, screen.y), false);
    const float u = Unit(screen);
    const uint32_t white = PLV_PICTURE_WHITE;

    if (fullScreen) {
        const bool rewarded = AdOverlay::format() == AdFormat::Rewarded;
        const float left = AdOverlay::secondsLeft();
        // Backdrop: a deep gradient, violet for a rewarded ad, blue-green for an interstitial.
        _gradientQuad({0, 0}, screen, rewarded ? Rgb(0x24124a) : Rgb(0x0b2a3a),
                      rewarded ? Rgb(0x5b2a86) : Rgb(0x145a6e));
        // The card: a bright poster over a white panel with the title.
        Vec2 centre = screen * 0.5f;
        Rect card{centre.x - 430 * u, centre.y - 420 * u, 860 * u, 840 * u};
        _roundedRect(card, 48 * u, Rgb(0xffffff));
        Rect poster{card.x + 30 * u, card.y + 250 * u, card.width - 60 * u, card.height - 280 * u};
        _roundedRect(poster, 32 * u, rewarded ? Rgb(0xffb347) : Rgb(0x4dd4ac));
        for (int k = 0; k < 3; ++k) {  // a few bubbles: the sandbox's stand-in for a product shot
            float r = (120 - 30 * k) * u;
            Vec2 c{poster.x + poster.width * (0.3f + 0.22f * k),
                   poster.y + poster.height * (0.55f - 0.1f * k)};
            _roundedRect({c.x - r, c.y - r, 2 * r, 2 * r}, r, Rgb(0xffffff, 0.35f + 0.15f * k));
        }
        _text(Localised("Advertisement"), 84 * u, {centre.x, card.y + 130 * u}, Rgb(0x212529));

        // Top left: the label; top right: the countdown, then the close button.
        _text(Localised("Advertisement"), 40 * u, {0, screen.y - 103 * u}, Rgb(0xffffff, 0.8f), 48 * u);
        Rect close = AdCloseButtonRect(screen);
        if (AdOverlay::closeButtonShown()) {
            _roundedRect(close, close.height / 2, Rgb(0xffffff));
            _text("\u00d7  " + Localised("Close"), 48 * u, close.center(), Rgb(0x212529));
        } else {
            float d = close.height;
            Rect disc{close.x + close.width - d, close.y, d, d};
            _roundedRect(disc, d / 2, Rgb(0x000000, 0.45f));
            _text(std::to_string(int(std::ceil(left - 1e-4f))), 56 * u, disc.center(), Rgb(0xffffff));
        }
        if (rewarded) {  // how much has been watched
            float watched = adCountdownSeconds_ > 0 ? 1 - left / adCountdownSeconds_ : 1;
            Rect track{centre.x - 360 * u, card.y - 140 * u, 720 * u, 20 * u};
            _roundedRect(track, track.height / 2, Rgb(0xffffff, 0.25f));
            if (watched > 0)
                _roundedRect({track.x, track.y, std::max(track.height, track.width * watched), track.height},
                             track.height / 2, Rgb(0xffd43b));
        }
    } else {
        Rect banner = AdBannerRect(screen);
        _quad(white, banner.min(), banner.max(), {0, 1}, {1, 0}, Rgb(0xf8f9fa));
        _quad(white, {0, banner.height - std::max(1.0f, 3 * u)}, banner.max(), {0, 1}, {1, 0}, Rgb(0xadb5bd));
        float badge = banner.height * 0.5f;
        Rect mark{banner.height * 0.3f, (banner.height - badge) / 2, badge, badge};
        _roundedRect(mark, badge * 0.25f, Rgb(0xf59f00));
        _text(Localised("Advertisement"), std::max(12.0f, banner.height * 0.36f), banner.center(),
              Rgb(0x495057));
    }
}

void FrameDescriber::_text(const std::string& text, float pixelSize, Vec2 at, Color premultiplied,
                           float leftEdge) {
    PlvUiItem& item = _item(PLV_UI_TEXT_AT);
    item.text = _string(text);
    item.pixelSize = int(std::lround(pixelSize));
    item.at[0] = at.x, item.at[1] = at.y;
    item.leftEdge = leftEdge;
    item.color = {premultiplied.r, premultiplied.g, premultiplied.b, premultiplied.a};
}

void FrameDescriber::_roundedRect(Rect r, float radius, Color premultiplied) {
    // Nine pieces: the disc texture's quarters in the corners, its middle stretched along the edges.
    radius = std::min({radius, r.width / 2, r.height / 2});
    const float x[4] = {r.x, r.x + radius, r.x + r.width - radius, r.x + r.width};
    const float y[4] = {r.y, r.y + radius, r.y + r.height - radius, r.y + r.height};
    const float uv[4] = {0, 0.5f, 0.5f, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (x[i + 1] <= x[i] || y[j + 1] <= y[j]) continue;
            _quad(PLV_PICTURE_DISC, {x[i], y[j]}, {x[i + 1], y[j + 1]}, {uv[i], uv[j]},
                  {uv[i + 1], uv[j + 1]}, premultiplied);
        }
}

void FrameDescriber::_gradientQuad(Vec2 p0, Vec2 p1, Color bottom, Color top) {
    _quad(PLV_PICTURE_WHITE, p0, p1, {0, 1}, {1, 0}, bottom);
    ui_.back().colorTop = {top.r, top.g, top.b, top.a};
}

}  // namespace plovane
