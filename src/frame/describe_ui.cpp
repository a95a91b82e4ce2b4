// The UI part of the frame description: canvases in draw order, their trees in hierarchy order.
#include <algorithm>
#include <cmath>

#include "frame/frame_describer.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/scene.h"
#include "platform/services/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/model_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

namespace {
// How a button that is not interactable tints its picture (a common default: grey, half see-through).
constexpr Color kNotInteractableTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr float kInvisibleAlpha = 0.002f;
// A light text's outline: dark enough that white on it reads at well over 4.5 : 1 on any ground.
constexpr float kOutlineAlpha = 0.85f;
// A burst on a screen canvas: canvas reference units per world unit of its def (a 0.12 dot is 12
// units of the 1080-wide canvas, a speed of 3 crosses 300 units a second). Gravity and drag are the
// world burst's, scaled alike, so the flat burst is the world burst seen from the front.
constexpr float kUiUnitsPerUnit = 100;

Color Premultiplied(Color c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// Empty (zero width or height) when they do not overlap.
Rect Intersection(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

/// The whole pixels whose centres lie inside `r`: x, y, width, height.
bool PixelBox(Rect r, int box[4]) {
    box[0] = int(std::lround(r.x)), box[1] = int(std::lround(r.y));
    box[2] = std::max(0, int(std::lround(r.x + r.width)) - box[0]);
    box[3] = std::max(0, int(std::lround(r.y + r.height)) - box[1]);
    return box[2] > 0 && box[3] > 0;
}

// Pictures and texts are rasterised at the canvas scale times the node scales rounded up to half
// octaves: a node scaled by a running tween then costs a handful of rasterisations, not one a frame,
// and one at its rest scale of 1 is drawn pixel for pixel.
float RasterScale(float nodeScale) {
    nodeScale = std::abs(nodeScale);
    if (nodeScale > 0.97f && nodeScale < 1.03f) return 1;
    return std::exp2(std::ceil(2 * std::log2(std::max(nodeScale, 1.0f / 8))) / 2);
}
}  // namespace

bool FrameDescriber::_clipBox(Rect r, int box[4]) const {
    return PixelBox(uiClipOn_ ? Intersection(r, uiClip_) : r, box);
}

void FrameDescriber::_describeUi(const Scene& active, const Scene& persistent) {
    const Vec2 screenPixels = screen_;
    uiPendingClips_.clear();
    uiClipOn_ = false;
    const Mat4 screenMatrix = Mat4::Ortho(screenPixels.x, screenPixels.y);
    _canvas(screenMatrix, false);
    uiDepthTest_ = false;
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        const Node& node = canvas->node();
        if (node.scene() != &active && node.scene() != &persistent) continue;
        UiFrame frame = canvas->frame();
        Mat4 matrix = screenMatrix;
        float pixelsPerPlaneUnit = 1;  // a screen canvas lays out in pixels
        bool depthTest = false;
        if (canvas->worldSpace()) {
            // Its plane (canvas units around the pivot) stands in the world at its node; walls hide it.
            if (!haveCamera_) continue;
            Mat4 world = Mat4::TRS(node.position(), node.rotation(), node.lossyScale());
            float distance = eye_.view.TransformPoint(world.column(3)).z;
            if (distance <= eye_.near) continue;
            matrix = eye_.viewProjection * world * Mat4::Translation({-frame.origin.x, -frame.origin.y, 0});
            pixelsPerPlaneUnit =
                world.column(0).Length() * screenPixels.y / (2 * distance * eye_.tanHalfFovY);
            depthTest = true;
        }
        _canvas(matrix, depthTest);
        uiDepthTest_ = depthTest;
        uiPixelsPerPlaneUnit_ = pixelsPerPlaneUnit;
        uiCanvasPixelsPerUnit_ = pixelsPerPlaneUnit * std::abs(frame.scale.y);
        _describeUiNode(node, frame, 1);
    }
    uiClipOn_ = false;
}

void FrameDescriber::_describeUiNode(const Node& node, const UiFrame& frame, float alpha) {
    for (auto& component : node.components())
        if (auto* group = dynamic_cast<const CanvasGroup*>(component.get()); group && group->enabled())
            alpha *= group->alpha();
    if (alpha <= kInvisibleAlpha) return;  // nothing below can show either

    // The content of a scroll view met above shows only inside its viewport (within outer clips).
    const bool wasClipped = uiClipOn_;
    const Rect outerClip = uiClip_;
    bool clips = false;
    for (const PendingClip& pending : uiPendingClips_) {
        if (pending.content != &node) continue;
        Rect clip = wasClipped ? Intersection(pending.viewport, outerClip) : pending.viewport;
        if (int box[4]; !PixelBox(clip, box)) return;  // all of it outside
        uiClipOn_ = true;
        uiClip_ = clip;
        clips = true;
        break;
    }
    const size_t pendingCount = uiPendingClips_.size();

    _describeImage(node, frame, alpha);
    const bool onScreen = !uiDepthTest_;  // world-space canvases neither clip nor frame models
    for (auto& component : node.components()) {
        const Component* c = component.get();
        if (!onScreen || !c->enabled()) continue;
        if (auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->isPlaying())
                _describeUiParticles(effect->def(), effect->playSeconds(), effect->key(), frame, alpha);
        } else if (auto* view = dynamic_cast<const ModelView*>(c)) {
            _describeModelView(*view, frame);
        }
    }
    _describeText(node, frame, alpha);
    // A scroll view clips whether or not it takes drags at the moment.
    if (const ScrollView* scroll = node.GetComponent<ScrollView>(); scroll && onScreen) {
        const Node* content = scroll->contentOrNull();
        const Node* viewport = scroll->viewportOrNull();
        if (content && viewport)
            uiPendingClips_.push_back(
                {content, (viewport == &node ? frame : UiRect::FrameOf(*viewport)).ScreenRect()});
    }
    for (auto& child : node.children()) {
        if (!child->activeSelf()) continue;
        if (auto* canvas = child->GetComponent<Canvas>(); canvas && !canvas->enabled()) continue;
        _describeUiNode(*child, UiRect::ChildFrame(frame, *child), alpha);
    }
    uiPendingClips_.resize(pendingCount);
    if (clips) uiClipOn_ = wasClipped, uiClip_ = outerClip;
}

float FrameDescriber::_rasterPixelsPerUnit(const UiFrame& frame) const {
    float actual = uiPixelsPerPlaneUnit_ * std::abs(frame.scale.y);
    if (uiCanvasPixelsPerUnit_ <= 0) return actual;
    return uiCanvasPixelsPerUnit_ * RasterScale(actual / uiCanvasPixelsPerUnit_);
}

void FrameDescriber::_describeImage(const Node& node, const UiFrame& frame, float alpha) {
    const Image* image = node.GetComponent<Image>();
    if (!image || !image->enabled() || image->fillAmount() <= 0) return;
    Color tint = image->color();
    if (const Button* button = node.GetComponent<Button>(); button && !button->IsInteractable())
        tint = Times(tint, kNotInteractableTint);
    tint.a *= alpha;
    if (tint.a <= kInvisibleAlpha) return;
    const Rect r = frame.rect;
    if (r.width == 0 || r.height == 0 || frame.scale.x == 0 || frame.scale.y == 0) return;

    uint32_t picture = PLV_PICTURE_WHITE;
    int w = 1, h = 1;
    if (!image->sprite().empty()) {
        float ppu = _rasterPixelsPerUnit(frame);
        w = std::max(1, int(std::lround(std::abs(r.width) * ppu)));
        h = std::max(1, int(std::lround(std::abs(r.height) * ppu)));
        picture = _picture(image->sprite());
    }
    float fill = image->fillAmount();
    Vec2 p0 = frame.ToScreen(r.min());
    Vec2 p1 = frame.ToScreen({r.x + r.width * fill, r.y + r.height});
    _quad(picture, p0, p1, {0, 1}, {fill, 0}, Premultiplied(tint));
    ui_.back().pictureSize[0] = w, ui_.back().pictureSize[1] = h;
}

void FrameDescriber::_describeText(const Node& node, const UiFrame& frame, float alpha) {
    const Text* text = node.GetComponent<Text>();
    if (!text || !text->enabled()) return;
    // A localised label shows its key's text in the current language; code-set texts have no key.
    const std::string shown = text->key().empty() ? text->text() : Localization::Get(text->key());
    if (shown.empty()) return;
    Color tint = text->color();
    tint.a *= alpha;
    if (tint.a <= kInvisibleAlpha || frame.scale.x == 0 || frame.scale.y == 0) return;
    const Rect r = frame.rect;
    float ppu = _rasterPixelsPerUnit(frame);
    int pixelSize = int(std::lround(text->fontSize() * ppu));
    if (pixelSize < 1) return;
    int wrapWidth = int(std::lround(std::abs(r.width) * ppu));
    int alignment = int(text->alignment());
    int column = alignment % 3 - 1;  // -1 left, 0 centre, 1 right
    int row = alignment / 3;         // 0 upper, 1 middle, 2 lower
    PlvUiItem& item = _item(PLV_UI_TEXT);
    item.text = _string(shown);
    item.pixelSize = pixelSize, item.wrapWidth = wrapWidth, item.column = column, item.row = row;
    item.rect[0] = r.x, item.rect[1] = r.y, item.rect[2] = r.width, item.rect[3] = r.height;
    item.frameOrigin[0] = frame.origin.x, item.frameOrigin[1] = frame.origin.y;
    item.frameScale[0] = frame.scale.x, item.frameScale[1] = frame.scale.y;
    item.pixelsPerUnit = ppu;
    item.snap = uiDepthTest_ ? 0 : 1;
    const Color c = Premultiplied(tint);
    item.color = {c.r, c.g, c.b, c.a};
    // Light text gets a dark outline (its glyphs stamped around it), so that it reads on light floors
    // and skies as well as on buttons; dark text sits on panels and needs none.
    const float luminance = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
    if (!uiDepthTest_ && luminance > 0.6f) {
        item.outline = std::max(1.0f, std::round(float(pixelSize) / 20));
        const Color rim = Premultiplied({0.09f, 0.12f, 0.2f, kOutlineAlpha * tint.a});
        item.rim = {rim.r, rim.g, rim.b, rim.a};
    }
}

void FrameDescriber::_describeUiParticles(const ParticleEffectDef& def, float seconds, uint64_t seed,
                                          const UiFrame& frame, float alpha) {
    const float pixelsPerUnit = kUiUnitsPerUnit * std::abs(frame.scale.y);
    if (pixelsPerUnit <= 0) return;
    const Vec2 centre = frame.ToScreen(frame.rect.center());
    PlvBurst& b = bursts_.emplace_back();
    b.origin[0] = centre.x, b.origin[1] = centre.y, b.origin[2] = 0;
    b.durationSeconds = def.durationSeconds, b.count = def.count, b.speed = def.speed, b.size = def.size;
    b.color = {def.color.r, def.color.g, def.color.b, def.color.a};
    b.seconds = seconds, b.seed = seed;
    b.unitScale = pixelsPerUnit, b.alpha = alpha, b.flat = 1;
    _item(PLV_UI_PARTICLES).burst = uint32_t(bursts_.size() - 1);
}

}  // namespace plovane
