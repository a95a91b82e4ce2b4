// The UI pass of GlRenderer: canvases in draw order, their trees in hierarchy order.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "frontend/window/gl_renderer.h"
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

void GlRenderer::_beginUi(Vec2 screenPixels) {
    uiVertices_.clear();
    uiTexture_ = 0;
    uiDepthTest_ = false;
    uiMatrix_ = Mat4::Ortho(screenPixels.x, screenPixels.y);
    uiPendingClips_.clear();
    uiClipOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    _restoreUiState();
}

void GlRenderer::_restoreUiState() {
    if (uiDepthTest_)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied alpha
    glUseProgram(uiProgram_);
    glUniform1i(glGetUniformLocation(uiProgram_, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "uMatrix"), 1, GL_FALSE, uiMatrix_.m);
}

void GlRenderer::_endUi() {
    _flushUi();
    _setUiClip(false, {});
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

bool GlRenderer::_clipBox(Rect r, int box[4]) const {
    return PixelBox(uiClipOn_ ? Intersection(r, uiClip_) : r, box);
}

void GlRenderer::_setUiClip(bool on, Rect clip) {
    if (on == uiClipOn_ && (!on || clip == uiClip_)) return;
    _flushUi();
    uiClipOn_ = on;
    uiClip_ = clip;
    _applyUiClip();
}

void GlRenderer::_applyUiClip() {
    int box[4];
    if (!uiClipOn_ || !PixelBox(uiClip_, box)) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}

void GlRenderer::_drawUi(const Scene& active, const Scene& persistent, Vec2 screenPixels) {
    _beginUi(screenPixels);
    const Mat4 screenMatrix = uiMatrix_;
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
            float distance = view_.TransformPoint(world.column(3)).z;
            if (distance <= near_) continue;
            matrix = viewProjection_ * world * Mat4::Translation({-frame.origin.x, -frame.origin.y, 0});
            pixelsPerPlaneUnit = world.column(0).Length() * screenPixels.y / (2 * distance * tanHalfFovY_);
            depthTest = true;
        }
        if (depthTest != uiDepthTest_ || !(std::equal(matrix.m, matrix.m + 16, uiMatrix_.m))) {
            _flushUi();
            uiDepthTest_ = depthTest;
            uiMatrix_ = matrix;
            if (depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "uMatrix"), 1, GL_FALSE, uiMatrix_.m);
        }
        uiPixelsPerPlaneUnit_ = pixelsPerPlaneUnit;
        uiCanvasPixelsPerUnit_ = pixelsPerPlaneUnit * std::abs(frame.scale.y);
        _drawUiNode(node, frame, 1);
    }
    _endUi();
}

void GlRenderer::_drawUiNode(const Node& node, const UiFrame& frame, float alpha) {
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
        _setUiClip(true, clip);
        clips = true;
        break;
    }
    const size_t pendingCount = uiPendingClips_.size();

    _drawImage(node, frame, alpha);
    const bool onScreen = !uiDepthTest_;  // world-space canvases neither clip nor frame models
    for (auto& component : node.components()) {
        const Component* c = component.get();
        if (!onScreen || !c->enabled()) continue;
        if (auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->isPlaying()) _drawUiParticles(*effect, frame, alpha);
        } else if (auto* view = dynamic_cast<const ModelView*>(c)) {
            _drawModelView(*view, frame);
        }
    }
    _drawText(node, frame, alpha);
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
        _drawUiNode(*child, UiRect::ChildFrame(frame, *child), alpha);
    }
    uiPendingClips_.resize(pendingCount);
    if (clips) _setUiClip(wasClipped, outerClip);
}

float GlRenderer::_rasterPixelsPerUnit(const UiFrame& frame) const {
    float actual = uiPixelsPerPlaneUnit_ * std::abs(frame.scale.y);
    if (uiCanvasPixelsPerUnit_ <= 0) return actual;
    return uiCanvasPixelsPerUnit_ * RasterScale(actual / uiCanvasPixelsPerUnit_);
}

void GlRenderer::_drawImage(const Node& node, const UiFrame& frame, float alpha) {
    const Image* image = node.GetComponent<Image>();
    if (!image || !image->enabled() || image->fillAmount() <= 0) return;
    Color tint = image->color();
    if (const Button* button = node.GetComponent<Button>(); button && !button->IsInteractable())
        tint = Times(tint, kNotInteractableTint);
    tint.a *= alpha;
    if (tint.a <= kInvisibleAlpha) return;
    const Rect r = frame.rect;
    if (r.width == 0 || r.height == 0 || frame.scale.x == 0 || frame.scale.y == 0) return;

    unsigned texture = textures_->White().id;
    if (!image->sprite().empty()) {
        float ppu = _rasterPixelsPerUnit(frame);
        int w = std::max(1, int(std::lround(std::abs(r.width) * ppu)));
        int h = std::max(1, int(std::lround(std::abs(r.height) * ppu)));
        if (const UiTexture* t = textures_->SpriteOrNull(image->sprite(), w, h)) texture = t->id;
    }
    float fill = image->fillAmount();
    Vec2 p0 = frame.ToScreen(r.min());
    Vec2 p1 = frame.ToScreen({r.x + r.width * fill, r.y + r.height});
    _quad(texture, p0, p1, {0, 1}, {fill, 0}, Premultiplied(tint));
}

void GlRenderer::_drawText(const Node& node, const UiFrame& frame, float alpha) {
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
    const UiTexture* t = textures_->TextOrNull(shown, pixelSize, wrapWidth, column);
    if (!t) return;

    // The block in reference units, placed in the rectangle; it may overflow it.
    float w = float(t->width) / ppu, h = float(t->height) / ppu;
    float x = column < 0 ? r.x : column > 0 ? r.x + r.width - w : r.x + (r.width - w) * 0.5f;
    float y = row == 0 ? r.y + r.height - h : row == 2 ? r.y : r.y + (r.height - h) * 0.5f;
    Vec2 p0 = frame.ToScreen({x, y}), p1 = frame.ToScreen({x + w, y + h});
    // Drawn pixel for pixel on the screen: land on whole pixels so the glyphs stay sharp.
    if (!uiDepthTest_ && std::abs((p1.x - p0.x) - float(t->width)) < 0.5f &&
        std::abs((p1.y - p0.y) - float(t->height)) < 0.5f) {
        p0 = {std::round(p0.x), std::round(p0.y)};
        p1 = {p0.x + float(t->width), p0.y + float(t->height)};
    }
    // Light text gets a dark outline (its glyphs stamped around it), so that it reads on light floors
    // and skies as well as on buttons; dark text sits on panels and needs none.
    const float luminance = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
    if (!uiDepthTest_ && luminance > 0.6f) {
        const float o = std::max(1.0f, std::round(float(pixelSize) / 20));
        const Color rim = Premultiplied({0.09f, 0.12f, 0.2f, 0.55f * tint.a});
        for (Vec2 d : {Vec2{-o, 0}, Vec2{o, 0}, Vec2{0, -o}, Vec2{0, o}, Vec2{-o, -o}, Vec2{o, -o},
                       Vec2{-o, o}, Vec2{o, o}})
            _quad(t->id, p0 + d, p1 + d, {0, 1}, {1, 0}, rim);
    }
    _quad(t->id, p0, p1, {0, 1}, {1, 0}, Premultiplied(tint));
}

void GlRenderer::_quad(unsigned texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    if (texture != uiTexture_) {
        _flushUi();
        uiTexture_ = texture;
    }
    UiVertex a{p0.x, p0.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
    UiVertex b{p1.x, p0.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
    UiVertex d{p1.x, p1.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
    UiVertex e{p0.x, p1.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
}

void GlRenderer::_flushUi() {
    if (uiVertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, uiTexture_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(uiVertices_.size()));
    _countDraw(int(uiVertices_.size()));
    uiVertices_.clear();
}

}  // namespace plovane
