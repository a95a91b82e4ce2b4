// Contrast measurement: on a measured frame every screen text is read against what was drawn behind it
// just before its glyphs go down, and every bar track against the pixels around it once it is drawn.
// Ratios are WCAG's: (L1 + 0.05) / (L2 + 0.05) of the relative luminances of the two colours.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "frontend/window/gl_renderer.h"

namespace plovane {

namespace {
constexpr int kStride = 2;           // every other pixel each way
constexpr float kWorstShare = 0.1f;  // a sample's ratio: the worst tenth of its pixels passes it
constexpr int kTrackBand = 1;        // pixels of ground read beside a track
constexpr int kTrackGap = 2;         // pixels left out between it and the track (the edge's smoothing)

float Linear(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
float Ratio(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
/// `top` (premultiplied) over the opaque `under`.
Color Over(PlvColor top, Color under) {
    return {top.r + under.r * (1 - top.a), top.g + under.g * (1 - top.a), top.b + under.b * (1 - top.a), 1};
}
Color PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}
/// The ratio the worst tenth of `ratios` reaches.
float WorstShare(std::vector<float>& ratios) {
    if (ratios.empty()) return 0;
    auto at = ratios.begin() + std::ptrdiff_t(float(ratios.size()) * kWorstShare);
    std::nth_element(ratios.begin(), at, ratios.end());
    return *at;
}
}  // namespace

std::vector<uint8_t> GlRenderer::_readBack(const int box[4]) {
    std::vector<uint8_t> rgba(size_t(box[2]) * size_t(box[3]) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(box[0] + GLint(origin_.x), box[1] + GLint(origin_.y), box[2], box[3], GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

bool GlRenderer::_measuredBox(const float r[4], int box[4]) const {
    float x0 = std::max(r[0], 0.0f), y0 = std::max(r[1], 0.0f);
    float x1 = std::min(r[0] + r[2], screen_.x), y1 = std::min(r[1] + r[3], screen_.y);
    if (uiClipOn_) {
        x0 = std::max(x0, uiClip_[0]), y0 = std::max(y0, uiClip_[1]);
        x1 = std::min(x1, uiClip_[0] + uiClip_[2]), y1 = std::min(y1, uiClip_[1] + uiClip_[3]);
    }
    box[0] = int(std::lround(x0)), box[1] = int(std::lround(y0));
    box[2] = int(std::lround(x1)) - box[0], box[3] = int(std::lround(y1)) - box[1];
    return box[2] > 0 && box[3] > 0;
}

void GlRenderer::_measureText(const std::string& text, const PlvUiItem& item, Vec2 p0, Vec2 p1) {
    int box[4];
    const float block[4] = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x),
                            std::abs(p1.y - p0.y)};
    if (!_measuredBox(block, box)) return;  // off the screen, or clipped away by a scroll view
    _flushUi();
    const std::vector<uint8_t> rgba = _readBack(box);
    std::vector<float> ratios;
    for (int y = 0; y < box[3]; y += kStride)
        for (int x = 0; x < box[2]; x += kStride) {
            const Color behind = PixelAt(rgba, box[2], x, y);
            const Color ground = item.outline > 0 ? Over(item.rim, behind) : behind;
            ratios.push_back(Ratio(Over(item.color, ground), ground));
        }
    contrast_.push_back(
        {text, false, {float(box[0]), float(box[1]), float(box[2]), float(box[3])}, WorstShare(ratios)});
}

void GlRenderer::_measureTrack(const std::string& picture, Vec2 p0, Vec2 p1) {
    const float x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
    const float y0 = std::min(p0.y, p1.y), y1 = std::max(p0.y, p1.y);
    const int reach = kTrackGap + kTrackBand;
    // The straight middle of the track, past its rounded ends, with room above and below.
    const float around[4] = {x0 + (y1 - y0), y0 - float(reach), (x1 - x0) - 2 * (y1 - y0),
                             (y1 - y0) + float(2 * reach)};
    int box[4];
    if (around[2] < 4 || !_measuredBox(around, box) || box[3] < 2 * reach + 4) return;
    _flushUi();
    const std::vector<uint8_t> rgba = _readBack(box);
    // Told apart from the ground beside it by its rim (a pixel inside its edge) or by its body (its
    // middle row), whichever stands out more.
    const int top = box[3] - 1, middle = box[3] / 2;
    std::vector<float> ratios;
    for (int x = 0; x < box[2]; x += kStride) {
        const Color body = PixelAt(rgba, box[2], x, middle);
        for (auto [ground, rim] : {std::pair{0, reach + 1}, std::pair{top, top - reach - 1}}) {
            const Color beside = PixelAt(rgba, box[2], x, ground);
            ratios.push_back(std::max(Ratio(PixelAt(rgba, box[2], x, rim), beside), Ratio(body, beside)));
        }
    }
    contrast_.push_back({picture, true, {x0, y0, x1 - x0, y1 - y0}, WorstShare(ratios)});
}

}  // namespace plovane
