// The UI pass of GlRenderer: the frame's UI list in its order. Quads go out in batches that end where
// the picture, the clip or the canvas changes; a model view or a flat burst ends one as well.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "frontend/window/gl_renderer.h"

namespace plovane {

namespace {
/// The whole pixels whose centres lie inside the box x, y, width, height: x, y, width, height.
bool PixelBox(const float r[4], int box[4]) {
    // Rounds the edges, not the size, so boxes sharing an edge neither overlap nor leave a gap. x
    // = 10.4 with width 5.2 ends at 15.6, giving pixels 10 to 15: a width of 6, where rounding the
    // width alone would give 5.
    box[0] = int(std::lround(r[0])), box[1] = int(std::lround(r[1]));
    box[2] = std::max(0, int(std::lround(r[0] + r[2])) - box[0]);
    box[3] = std::max(0, int(std::lround(r[1] + r[3])) - box[1]);
    return box[2] > 0 && box[3] > 0;
}

// Applies the item's own offset and scale per axis; there is no rotation.
Vec2 ToScreen(const PlvUiItem& item, Vec2 local) {
    return {item.frameOrigin[0] + item.frameScale[0] * local.x,
            item.frameOrigin[1] + item.frameScale[1] * local.y};
}
}  // namespace

void GlRenderer::_beginUi() {
    uiVertices_.clear();
    uiTexture_ = 0;
    uiDepthTest_ = false;
    // Screen coordinates hold until a canvas item brings its own matrix.
    uiMatrix_ = Mat4::Ortho(screen_.x, screen_.y);
    uiClipOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    _restoreUiState();
}

// Puts back what the UI batches rely on after another pass has used GL. It reads uiDepthTest_ and
// uiMatrix_, so these must be set first, and it leaves the scissor to _applyUiClip.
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
    // _flushUi fills whichever array buffer is bound, so this binding must last until the next
    // batch goes out.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "uMatrix"), 1, GL_FALSE, uiMatrix_.m);
}

void GlRenderer::_endUi() {
    // Sent first, while the clip and depth test of the last batch still hold.
    _flushUi();
    uiClipOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void GlRenderer::_setUiClip(const PlvUiItem& item) {
    const bool on = item.clipOn != 0;
    // With clipping off before and after, the rectangles don't matter; with it on, an equal
    // rectangle lets the batch go on.
    if (on == uiClipOn_ && (!on || std::equal(item.clip, item.clip + 4, uiClip_))) return;
    // The gathered quads belong to the old clip, so they are drawn before it changes.
    _flushUi();
    uiClipOn_ = on;
    std::copy(item.clip, item.clip + 4, uiClip_);
    _applyUiClip();
}

void GlRenderer::_applyUiClip() {
    int box[4];
    if (!uiClipOn_ || !PixelBox(uiClip_, box)) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // The clip is relative to the screen's corner, while the scissor counts from that of the
    // framebuffer, hence origin_.
    glScissor(box[0] + GLint(origin_.x), box[1] + GLint(origin_.y), box[2], box[3]);
}

void GlRenderer::_drawUi(const PlvFrame& frame) {
    _beginUi();
    for (uint32_t i = 0; i < frame.uiCount; ++i) {
        const PlvUiItem& item = frame.ui[i];
        _setUiClip(item);
        switch (item.kind) {
            case PLV_UI_CANVAS:
                // A canvas with the same matrix and depth test as the current one doesn't end the
                // batch.
                if (bool(item.depthTest) != uiDepthTest_ ||
                    !std::equal(item.matrix.m, item.matrix.m + 16, uiMatrix_.m)) {
                    // Must come before the new matrix is set, or the waiting quads would be drawn
                    // with it.
                    _flushUi();
                    uiDepthTest_ = item.depthTest != 0;
                    std::copy(item.matrix.m, item.matrix.m + 16, uiMatrix_.m);
                    if (uiDepthTest_)
                        glEnable(GL_DEPTH_TEST);
                    else
                        glDisable(GL_DEPTH_TEST);
                    glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "uMatrix"), 1, GL_FALSE, uiMatrix_.m);
                }
                break;
            case PLV_UI_QUAD:
                _quad(_texture(frame, item.picture, item.pictureSize), {item.p0[0], item.p0[1]},
                      {item.p1[0], item.p1[1]}, {item.uv0[0], item.uv0[1]}, {item.uv1[0], item.uv1[1]},
                      item.color, item.colorTop);
                // Comes after _quad because _measureTrack flushes and then reads the track's own
                // pixels. Canvases with a depth test are left out.
                if (measureContrast_ && !uiDepthTest_ && item.picture >= PLV_PICTURE_SPRITES &&
                    item.picture - PLV_PICTURE_SPRITES < frame.pictureCount) {
                    const std::string name =
                        frame.strings + frame.pictureNames[item.picture - PLV_PICTURE_SPRITES];
                    if (name.ends_with("track"))
                        _measureTrack(name, {item.p0[0], item.p0[1]}, {item.p1[0], item.p1[1]});
                }
                break;
            case PLV_UI_TEXT:
                _drawText(frame, item);
                break;
            case PLV_UI_TEXT_AT:
                _drawTextAt(frame, item);
                break;
            case PLV_UI_MODEL_VIEW:
                if (item.camera < frame.cameraCount) _drawModelView(frame, frame.cameras[item.camera]);
                break;
            case PLV_UI_PARTICLES:
                if (item.burst >= frame.burstCount) break;
                particleVertices_.clear();
                _appendParticles(frame.bursts[item.burst]);
                // A burst that has faded out adds no vertices, and leaving here keeps the batch
                // whole.
                if (particleVertices_.empty()) break;
                _flushUi();
                // On the screen the dots face along the plain x and y axes, with no depth test.
                _drawParticleVertices(Mat4::Ortho(screen_.x, screen_.y), {1, 0, 0}, {0, 1, 0}, false);
                _restoreUiState();
                break;
            default:
                break;  // a kind of a later description: skipped
        }
    }
    _endUi();
}

unsigned GlRenderer::_texture(const PlvFrame& frame, uint32_t id, const int32_t size[2]) {
    if (id == PLV_PICTURE_DISC) return disc_;
    // Wraps to a huge number for ids below PLV_PICTURE_SPRITES, which is why the next line also
    // checks the id itself.
    const uint32_t sprite = id - PLV_PICTURE_SPRITES;
    if (id >= PLV_PICTURE_SPRITES && sprite < frame.pictureCount)
        if (const UiTexture* t =
                textures_->SpriteOrNull(frame.strings + frame.pictureNames[sprite], size[0], size[1]))
            return t->id;
    // Reached for an id out of range and for a sprite that can't be had, so the quad is still
    // drawn, with the white texture.
    return textures_->White().id;
}

void GlRenderer::_drawText(const PlvFrame& frame, const PlvUiItem& item) {
    const UiTexture* t =
        textures_->TextOrNull(frame.strings + item.text, item.pixelSize, item.wrapWidth, item.column);
    if (!t) return;
    // The block in reference units, placed in the rectangle; it may overflow it.
    const float ppu = item.pixelsPerUnit;
    const float rx = item.rect[0], ry = item.rect[1], rw = item.rect[2], rh = item.rect[3];
    // Texture pixels to reference units: 120 pixels at 2 per unit are 60 units wide.
    float w = float(t->width) / ppu, h = float(t->height) / ppu;
    // For rx = 10, rw = 100 and w = 60, a negative column gives x = 10, zero 30 and a positive one
    // 50.
    float x = item.column < 0 ? rx : item.column > 0 ? rx + rw - w : rx + (rw - w) * 0.5f;
    // y grows upwards: row 0 sets the block against the top edge, row 2 against the bottom, and
    // others in the middle.
    float y = item.row == 0 ? ry + rh - h : item.row == 2 ? ry : ry + (rh - h) * 0.5f;
    Vec2 p0 = ToScreen(item, {x, y}), p1 = ToScreen(item, {x + w, y + h});
    // Drawn pixel for pixel on the screen: land on whole pixels so the glyphs stay sharp.
    if (item.snap && std::abs((p1.x - p0.x) - float(t->width)) < 0.5f &&
        std::abs((p1.y - p0.y) - float(t->height)) < 0.5f) {
        p0 = {std::round(p0.x), std::round(p0.y)};
        // Taken from the rounded p0 instead of rounding p1 alone, so the quad is exactly the
        // texture's size.
        p1 = {p0.x + float(t->width), p0.y + float(t->height)};
    }
    // Has to run before the rim and glyph quads are added: its flush then draws only what lies
    // behind the text, and it works out the rim's effect itself.
    if (measureContrast_ && !uiDepthTest_) _measureText(frame.strings + item.text, item, p0, p1);
    if (item.outline > 0) {
        // The rim is eight copies shifted by the outline's width, laid down first so the glyphs
        // cover their middle. All nine quads share one texture and so one batch.
        const float o = item.outline;
        for (Vec2 d : {Vec2{-o, 0}, Vec2{o, 0}, Vec2{0, -o}, Vec2{0, o}, Vec2{-o, -o}, Vec2{o, -o},
                       Vec2{-o, o}, Vec2{o, o}})
            _quad(t->id, p0 + d, p1 + d, {0, 1}, {1, 0}, item.rim, item.rim);
    }
    // v runs from 1 at the bottom to 0 at the top, so the texture's first row is the top of the
    // text.
    _quad(t->id, p0, p1, {0, 1}, {1, 0}, item.color, item.color);
}

// Places text directly by `at`, without the item's frame, rectangle or wrapping. A negative
// leftEdge means centred: 101 pixels around 200 start at 149.5, rounded to 150.
void GlRenderer::_drawTextAt(const PlvFrame& frame, const PlvUiItem& item) {
    const UiTexture* t = textures_->TextOrNull(frame.strings + item.text, item.pixelSize, 0, 0);
    if (!t) return;
    float w = float(t->width), h = float(t->height);
    // Centred on `at`, or from `leftEdge` when one is given; on whole pixels, so the glyphs stay sharp.
    Vec2 p0{std::round(item.leftEdge >= 0 ? item.leftEdge : item.at[0] - w / 2),
            std::round(item.at[1] - h / 2)};
    _quad(t->id, p0, {p0.x + w, p0.y + h}, {0, 1}, {1, 0}, item.color, item.color);
}

void GlRenderer::_quad(unsigned texture, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, PlvColor c, PlvColor top) {
    if (texture != uiTexture_) {
        // _flushUi binds uiTexture_, so the old quads must go out before it is replaced.
        _flushUi();
        uiTexture_ = texture;
    }
    // The p0.y edge takes c and the p1.y edge takes `top`; where they differ, the colour blends
    // between them up the quad.
    UiVertex a{p0.x, p0.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
    UiVertex b{p1.x, p0.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
    UiVertex d{p1.x, p1.y, uv1.x, uv1.y, top.r, top.g, top.b, top.a};
    UiVertex e{p0.x, p1.y, uv0.x, uv1.y, top.r, top.g, top.b, top.a};
    // Two triangles, a-b-d and a-d-e, as six plain vertices, since the UI draws without an index
    // buffer.
    uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
}

void GlRenderer::_flushUi() {
    // With nothing gathered this does nothing, so callers can flush ahead of any state change
    // without checking.
    if (uiVertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, uiTexture_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(uiVertices_.size()));
    _countDraw(int(uiVertices_.size()));
    uiVertices_.clear();
}

}  // namespace plovane
