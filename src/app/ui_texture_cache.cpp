/*
 * Turns sprite names and strings into GL textures at exact pixel sizes and keeps them while they
 * are in use. A sprite miss loads the SVG, renders it through cairo and uploads RGBA; a text miss
 * uploads a one-channel coverage bitmap. Each lookup stamps its entry with frame_, and EndFrame
 * advances that counter and drops entries left unused too long. A GL context must be current
 * whenever a texture is made or deleted, the destructor included.
 */
#include "app/ui_texture_cache.h"

#include <GLES3/gl3.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace plovane {

// Owns one reference to the handle. A copy would unref it a second time, so it is held through a
// unique_ptr.
struct UiTextureCache::Svg {
    RsvgHandle* handle = nullptr;
    ~Svg() {
        if (handle) g_object_unref(handle);
    }
};

namespace {
constexpr int kMaxRasterPixels = 4096;  // per side

// Clearing t makes a second call harmless, as id 0 is skipped.
void DeleteTexture(UiTexture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
}

// Deletes the GL texture by hand before erasing its entry. The age must exceed keepFrames: were
// that 5, an entry last used in frame 10 would survive frame 15 and go in frame 16.
template <class Map>
void DropUnused(Map& entries, int64_t frame, int keepFrames) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed > keepFrames) {
            DeleteTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

// Expects tightly packed rows: one byte per pixel when coverageOnly, else four, already
// premultiplied. The new texture stays bound and the unpack alignment stays at 1 afterwards.
UiTexture UiTextureCache::_Upload(const uint8_t* pixels, int width, int height, bool coverageOnly) {
    UiTexture t{0, width, height};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // With GL's default alignment of 4, a coverage row 5 pixels wide would be read as 8 bytes and
    // the rows would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (coverageOnly) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // Coverage c samples as (c, c, c, c): premultiplied white.
        GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
        for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // The default minifying filter expects mipmaps; none are uploaded, so without this the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at a border from blending in the opposite edge, as the
    // default repeat would.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

UiTextureCache::UiTextureCache(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

UiTextureCache::~UiTextureCache() {
    for (auto& [key, e] : sprites_) DeleteTexture(e.texture);
    for (auto& [key, e] : texts_) DeleteTexture(e.texture);
    DeleteTexture(white_);
}

// Made on first use and held outside both maps, so EndFrame does not drop it.
UiTexture UiTextureCache::White() {
    if (!white_.id) {
        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = _Upload(white, 1, 1, false);
    }
    return white_;
}

// The pointers that SpriteOrNull and TextOrNull return lead into these maps and dangle once their
// entry is dropped, so look textures up again each frame.
void UiTextureCache::EndFrame() {
    ++frame_;
    DropUnused(sprites_, frame_, kKeepFrames);
    DropUnused(texts_, frame_, kKeepFrames);
}

// Each size of a sprite has its own texture, while the parsed SVG is shared between sizes. Sizes
// are clamped before the key is built: a width of 0 becomes 1, and 5000 shares the entry for 4096.
const UiTexture* UiTextureCache::SpriteOrNull(const std::string& sprite, int width, int height) {
    width = std::clamp(width, 1, kMaxRasterPixels);
    height = std::clamp(height, 1, kMaxRasterPixels);
    auto key = std::make_tuple(sprite, width, height);
    if (auto it = sprites_.find(key); it != sprites_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.texture;
    }
    auto found = svgs_.find(sprite);
    if (found == svgs_.end()) {
        auto path = contentDir_ / "art" / (sprite + ".svg");
        std::unique_ptr<Svg> svg;
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "plovane: no sprite %s; drawn as a plain box\n", path.c_str());
        } else {
            GError* error = nullptr;
            if (RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error)) {
                svg = std::make_unique<Svg>();
                svg->handle = handle;
            } else {
                std::fprintf(stderr, "plovane: sprite %s unreadable (%s); drawn as a plain box\n",
                             path.c_str(), error ? error->message : "?");
            }
            if (error) g_error_free(error);
        }
        // A null is stored too when loading failed, so later calls return null without touching
        // the disk or repeating the message.
        found = svgs_.emplace(sprite, std::move(svg)).first;
    }
    if (!found->second) return nullptr;
    Entry entry{_RasteriseSvg(*found->second, width, height), frame_};
    return &sprites_.emplace(key, entry).first->second.texture;
}

const UiTexture* UiTextureCache::TextOrNull(const std::string& text, int pixelSize, int wrapWidth,
                                            int align) {
    auto key = std::make_tuple(text, pixelSize, wrapWidth, align);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.texture;
    }
    CoverageBitmap bitmap;
    // Unlike a failed sprite, a failure here is not remembered: the same text is rasterised again
    // on the next call.
    if (!text_.Rasterise(text, pixelSize, wrapWidth, align, bitmap)) return nullptr;
    Entry entry{_Upload(bitmap.pixels.data(), bitmap.width, bitmap.height, true), frame_};
    return &texts_.emplace(key, entry).first->second.texture;
}

// A rendering failure is only logged: whatever was drawn by then is still uploaded and cached,
// fully transparent if nothing was.
UiTexture UiTextureCache::_RasteriseSvg(Svg& svg, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(svg.handle, cr, &viewport, &error)) {
        std::fprintf(stderr, "plovane: sprite rendering failed: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied 0xAARRGGBB words; GL wants R, G, B, A bytes.
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by cairo's stride, which need not equal width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* out = &rgba[size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            // Shifting the whole word works on either byte order: 0x80402010 gives R 0x40, G 0x20,
            // B 0x10, A 0x80.
            uint32_t p = row[x];
            out[x * 4 + 0] = uint8_t(p >> 16);
            out[x * 4 + 1] = uint8_t(p >> 8);
            out[x * 4 + 2] = uint8_t(p);
            out[x * 4 + 3] = uint8_t(p >> 24);
        }
    }
    cairo_surface_destroy(surface);
    return _Upload(rgba.data(), width, height, false);
}

}  // namespace plovane
