/*
 * Looks up UI textures by what was asked for and makes them on a miss: sprites by way of a parsed
 * SVG, texts by way of a coverage bitmap, both ending in _upload. A hit or a new entry is stamped
 * with the current frame number, and EndFrame advances that number and deletes the textures whose
 * stamp is too old. Parsed SVGs are kept apart from their textures and do not expire, so a sprite
 * can return at a new size without its file being read again.
 */
#include "frontend/window/ui_texture_cache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frontend/window/svg_picture.h"

namespace plovane {

// Defined here so that the header needs no SvgPicture.
struct UiTextureCache::Svg {
    std::unique_ptr<SvgPicture> picture;
};

namespace {
constexpr int kMaxRasterPixels = 4096;  // per side

// Resets the record as well, so deleting it a second time does nothing.
void DeleteTexture(UiTexture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
}

template <class Map>
void DropUnused(Map& entries, int64_t frame, int keepFrames) {
    for (auto it = entries.begin(); it != entries.end();) {
        // With keepFrames 120, an entry last used in frame 0 survives frame 120 and goes in frame
        // 121.
        if (frame - it->second.lastUsed > keepFrames) {
            DeleteTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

UiTexture UiTextureCache::_upload(const uint8_t* pixels, int width, int height, bool coverageOnly) {
    UiTexture t{0, width, height};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Coverage rows are packed at one byte per pixel. GL's default alignment of 4 would read a row
    // 5 pixels wide as 8 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL 2 has no texture swizzle: coverage c goes up as the bytes (c, c, c, c).
    std::vector<uint8_t> spread;
    if (coverageOnly) {
        spread.resize(size_t(width) * height * 4);
        for (size_t i = 0; i < size_t(width) * height; ++i) std::fill_n(&spread[i * 4], 4, pixels[i]);
        pixels = spread.data();
        coverageOnly = false;
    }
#endif
    if (coverageOnly) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // Coverage c samples as (c, c, c, c): premultiplied white.
        GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
        // The four swizzle parameters have consecutive values, so adding i walks through R, G, B
        // and A.
        for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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

// Made on first use and held outside the maps, so EndFrame does not drop it.
UiTexture UiTextureCache::White() {
    if (!white_.id) {
        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = _upload(white, 1, 1, false);
    }
    return white_;
}

// Pointers handed out by SpriteOrNull and TextOrNull dangle once their entry is dropped here, so
// callers must not keep them across frames. Adding entries does not move them.
void UiTextureCache::EndFrame() {
    ++frame_;
    DropUnused(sprites_, frame_, kKeepFrames);
    DropUnused(texts_, frame_, kKeepFrames);
}

const UiTexture* UiTextureCache::SpriteOrNull(const std::string& sprite, int width, int height) {
    // Clamped before the key is built, so requests for 5000 and 4096 pixels share one texture.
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
        std::string error;
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "plovane: no sprite %s; drawn as a plain box\n", path.c_str());
        } else if (auto picture = SvgPicture::Load(path, &error)) {
            svg = std::make_unique<Svg>();
            svg->picture = std::move(picture);
        } else {
            std::fprintf(stderr, "plovane: sprite %s unreadable (%s); drawn as a plain box\n", path.c_str(),
                         error.c_str());
        }
        // A failure is stored as null, which keeps later calls from checking the disk and printing
        // the message again.
        found = svgs_.emplace(sprite, std::move(svg)).first;
    }
    if (!found->second) return nullptr;
    Entry entry{_rasteriseSvg(*found->second, width, height), frame_};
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
    // A failed text is not cached, so each call for it comes back here.
    if (!text_.Rasterise(text, pixelSize, wrapWidth, align, bitmap)) return nullptr;
    Entry entry{_upload(bitmap.pixels.data(), bitmap.width, bitmap.height, true), frame_};
    return &texts_.emplace(key, entry).first->second.texture;
}

UiTexture UiTextureCache::_rasteriseSvg(Svg& svg, int width, int height) {
    std::vector<uint8_t> rgba;
    // The result can be ignored because Render sizes rgba to width * height * 4 either way, which
    // is what the upload reads.
    svg.picture->Render(width, height, rgba);  // a failed drawing is reported and shows what it drew
    return _upload(rgba.data(), width, height, false);
}

}  // namespace plovane
