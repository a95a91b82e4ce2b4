// UiTextureCache: the GL textures of the UI pass. SVG sprites (content/art/<sprite>.svg, librsvg +
// cairo) are rasterised once per pixel size; texts (SDL_ttf, DejaVu Sans with WenQuanYi Micro Hei for
// the glyphs it lacks) once per string, pixel size, wrap width and alignment, in white for the shader
// to tint. Textures hold premultiplied alpha. An entry unused for a while is dropped, so a counter
// that changes every frame does not pile up textures. Needs the GL context current throughout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "frontend/window/text_rasterizer.h"

namespace plovane {

/// A GL texture; rows top first, so v = 0 is the top edge.
struct UiTexture {
    unsigned id = 0;
    int width = 0, height = 0;  // pixels
};

class UiTextureCache {
  public:
    explicit UiTextureCache(std::filesystem::path contentDir);
    ~UiTextureCache();
    UiTextureCache(const UiTextureCache&) = delete;
    UiTextureCache& operator=(const UiTextureCache&) = delete;

    /// A 1 × 1 white texture (plain boxes).
    UiTexture White();
    /// The sprite rasterised at `width` × `height` pixels (its own preserveAspectRatio decides how it
    /// fills them); null when the file is missing or unreadable (reported once on stderr).
    const UiTexture* SpriteOrNull(const std::string& sprite, int width, int height);
    /// The UTF-8 `text` at `pixelSize`, lines broken to fit `wrapWidth` pixels (0: no wrap) and
    /// aligned left (-1), centred (0) or right (1) within the block; null when empty or no font.
    const UiTexture* TextOrNull(const std::string& text, int pixelSize, int wrapWidth, int align);
    /// Ends a frame: drops entries unused for the last kKeepFrames frames.
    void EndFrame();

    static constexpr int kKeepFrames = 120;

  private:
    struct Entry {
        UiTexture texture;
        int64_t lastUsed = 0;  // frame number
    };
    struct Svg;
    UiTexture _rasteriseSvg(Svg& svg, int width, int height);
    /// A new texture from rows top first: RGBA premultiplied, or one coverage byte per pixel that
    /// samples as premultiplied white.
    static UiTexture _upload(const uint8_t* pixels, int width, int height, bool coverageOnly);

    std::filesystem::path contentDir_;
    UiTexture white_;
    std::map<std::string, std::unique_ptr<Svg>> svgs_;  // null: missing or unreadable
    std::map<std::tuple<std::string, int, int>, Entry> sprites_;
    std::map<std::tuple<std::string, int, int, int>, Entry> texts_;
    TextRasterizer text_;
    int64_t frame_ = 0;
};

}  // namespace plovane
