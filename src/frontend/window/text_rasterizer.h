// TextRasterizer: lays out and rasterises UTF-8 text with SDL_ttf into a coverage bitmap. Latin and
// most symbols come from DejaVu Sans; characters it has no glyph for (Chinese) from WenQuanYi Micro
// Hei, so a string is split into runs per font that share one baseline. Lines break at '\n' and, given
// a wrap width, after spaces and between Chinese characters. Line height is the same whatever the
// characters, so a changing text does not jump.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace plovane {

/// One coverage byte per pixel, rows top first.
struct CoverageBitmap {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

class TextRasterizer {
  public:
    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// False when no font could be opened (reported once on stderr).
    bool hasFonts() const { return !latinPath_.empty(); }
    /// `text` at `pixelSize` (the font's em size in pixels), wrapped to `wrapWidth` pixels (0: only at
    /// '\n'), lines aligned left (-1), centred (0) or right (1). False for empty text or no fonts.
    bool Rasterise(const std::string& text, int pixelSize, int wrapWidth, int align, CoverageBitmap& out);

  private:
    struct SizedFonts {
        TTF_Font* latin = nullptr;
        TTF_Font* cjk = nullptr;  // may be null when the fallback font is missing
    };
    SizedFonts& _fontsAt(int pixelSize);

    std::string latinPath_;
    std::string cjkPath_;
    std::map<int, SizedFonts> sized_;  // by pixel size
    bool ttfStarted_ = false;
};

}  // namespace plovane
