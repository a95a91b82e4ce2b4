/*
 * Turns a string into one coverage image in stages: decode to code points, cut these into line
 * ranges, render the runs of each line to SDL surfaces, then merge the surfaces into the bitmap.
 * Ranges index the decoded text, and runs go back to UTF-8 only for SDL_ttf to measure or draw.
 * The constructor settles the font paths; fonts open when a size is first asked for and stay open
 * until the destructor.
 */
#include "frontend/window/text_rasterizer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace plovane {

namespace {
// The Debian packages fonts-dejavu-core and fonts-wqy-microhei put them here.
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kMaxPixels = 4096;  // per side of a text bitmap

// Malformed input does not stop decoding: each bad lead byte yields one U+FFFD and the scan goes
// on at the next byte.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The high bits of the lead byte give the number of bytes that follow: 0xE4 >> 4 is 14, so
        // two. A continuation byte such as 0x80 matches no case and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) {
            out.push_back(0xFFFD);  // a stray byte draws as the replacement character
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence only the lead byte is skipped, so E4 41 42 decodes to U+FFFD,
        // 'A', 'B' and the letters survive.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// The inverse of DecodeUtf8 for a range of code points: U+4E2D becomes E4 B8 AD.
std::string EncodeUtf8(const char32_t* begin, const char32_t* end) {
    std::string out;
    for (const char32_t* p = begin; p != end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}
// Chinese, Japanese and Korean scripts and their punctuation: a line may break before or after each.
bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// A piece of one line drawn with one font.
struct Run {
    // Borrowed from sized_, which closes it; a run must not close its font.
    TTF_Font* font;
    std::string utf8;
};
}  // namespace

// Each early return leaves latinPath_ empty, and that is what makes hasFonts() false. A missing
// Chinese font only leaves cjkPath_ empty, and text is then drawn with the Latin font alone.
TextRasterizer::TextRasterizer() {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "plovane: text disabled: %s\n", TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    if (std::filesystem::exists(kLatinFont)) {
        latinPath_ = kLatinFont;
    } else {
        std::fprintf(stderr, "plovane: text disabled: no font at %s (package fonts-dejavu-core)\n",
                     kLatinFont);
        return;
    }
    if (std::filesystem::exists(kCjkFont))
        cjkPath_ = kCjkFont;
    else
        std::fprintf(stderr, "plovane: no Chinese font at %s (package fonts-wqy-microhei)\n", kCjkFont);
}

TextRasterizer::~TextRasterizer() {
    // Fonts have to be closed before TTF_Quit shuts the library down.
    for (auto& [size, fonts] : sized_) {
        if (fonts.latin) TTF_CloseFont(fonts.latin);
        if (fonts.cjk) TTF_CloseFont(fonts.cjk);
    }
    if (ttfStarted_) TTF_Quit();
}

TextRasterizer::SizedFonts& TextRasterizer::_fontsAt(int pixelSize) {
    // The entry is added even if opening fails, so a null font is remembered and not tried again
    // for that size. The returned reference stays valid as other sizes are added, since a std::map
    // does not move its nodes.
    auto [it, added] = sized_.try_emplace(pixelSize);
    if (added) {
        it->second.latin = TTF_OpenFont(latinPath_.c_str(), pixelSize);
        if (!cjkPath_.empty()) it->second.cjk = TTF_OpenFont(cjkPath_.c_str(), pixelSize);
    }
    return it->second;
}

bool TextRasterizer::Rasterise(const std::string& text, int pixelSize, int wrapWidth, int align,
                               CoverageBitmap& out) {
    out = {};
    if (text.empty() || !hasFonts() || pixelSize < 1) return false;
    SizedFonts& fonts = _fontsAt(std::min(pixelSize, 1024));
    if (!fonts.latin) return false;
    const std::u32string cps = DecodeUtf8(text);

    auto fontFor = [&](char32_t c) {
        // Spaces take the Latin font whatever surrounds them. A character that neither font has
        // also goes to the Latin font.
        if (IsSpace(c) || !fonts.cjk || TTF_GlyphIsProvided32(fonts.latin, c)) return fonts.latin;
        return TTF_GlyphIsProvided32(fonts.cjk, c) ? fonts.cjk : fonts.latin;
    };
    // Splits [b, e) into runs per font.
    auto runsOf = [&](size_t b, size_t e) {
        std::vector<Run> runs;
        for (size_t i = b; i < e;) {
            TTF_Font* f = fontFor(cps[i]);
            size_t j = i + 1;
            while (j < e && fontFor(cps[j]) == f) ++j;
            runs.push_back({f, EncodeUtf8(cps.data() + i, cps.data() + j)});
            i = j;
        }
        return runs;
    };
    // Measures with the same split into runs that the drawing uses, so a change of font inside a
    // word counts in wrapping.
    auto widthOf = [&](size_t b, size_t e) {
        int total = 0;
        for (auto& run : runsOf(b, e)) {
            int w = 0, h = 0;
            TTF_SizeUTF8(run.font, run.utf8.c_str(), &w, &h);
            total += w;
        }
        return total;
    };

    // Lines as ranges of code points, without their '\n' and trailing spaces.
    std::vector<std::pair<size_t, size_t>> lines;
    auto endLine = [&](size_t b, size_t e) {
        while (e > b && IsSpace(cps[e - 1])) --e;
        lines.push_back({b, e});
    };
    size_t lineStart = 0;
    int lineWidth = 0;
    // Runs one step past the last code point so that the final line is closed too. Text ending in
    // '\n' therefore gets an empty last line, which still takes up a line's height.
    for (size_t i = 0; i <= cps.size();) {
        if (i == cps.size() || cps[i] == '\n') {
            endLine(lineStart, i);
            lineStart = i + 1, lineWidth = 0;
            ++i;
            continue;
        }
        // One unit that is never broken: a word, or a single wide character; with its trailing spaces.
        size_t j = i + 1;
        if (!IsWide(cps[i]) && !IsSpace(cps[i]))
            while (j < cps.size() && cps[j] != '\n' && !IsSpace(cps[j]) && !IsWide(cps[j])) ++j;
        // Trailing spaces are left out of the fit test but do count in lineWidth for the next
        // unit.
        size_t inkEnd = j;
        while (j < cps.size() && IsSpace(cps[j])) ++j;
        // With wrapWidth 100 and lineWidth 60, a word of 38 and a space of 5 stay on the line, as
        // 98 fits; lineWidth becomes 103 and the next unit wraps. A unit at the start of a line is
        // kept there even if it is too wide, which avoids an empty line before it.
        if (wrapWidth > 0 && i > lineStart && lineWidth + widthOf(i, inkEnd) > wrapWidth) {
            endLine(lineStart, i);
            lineStart = i, lineWidth = 0;
        }
        lineWidth += widthOf(i, j);
        i = j;
    }

    // SDL_ttf gives the descent as a negative number, hence min below and the subtraction: ascent
    // 19 and descent -5 make a line of 24.
    int ascent = TTF_FontAscent(fonts.latin), descent = TTF_FontDescent(fonts.latin);
    if (fonts.cjk) {
        ascent = std::max(ascent, TTF_FontAscent(fonts.cjk));
        descent = std::min(descent, TTF_FontDescent(fonts.cjk));
    }
    const int lineHeight = ascent - descent;

    struct RenderedLine {
        std::vector<std::pair<SDL_Surface*, int>> pieces;  // surface, its font's ascent
        int width = 0;
    };
    std::vector<RenderedLine> rendered(lines.size());
    int blockWidth = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        for (auto& run : runsOf(lines[l].first, lines[l].second)) {
            SDL_Surface* s =
                TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
            if (!s) continue;
            rendered[l].pieces.push_back({s, TTF_FontAscent(run.font)});
            rendered[l].width += s->w;
        }
        blockWidth = std::max(blockWidth, rendered[l].width);
    }
    // At least one pixel per side, so text with no ink, such as a lone space, still gives a valid
    // bitmap.
    out.width = std::clamp(blockWidth, 1, kMaxPixels);
    out.height = std::clamp(lineHeight * int(lines.size()), 1, kMaxPixels);
    out.pixels.assign(size_t(out.width) * out.height, 0);

    for (size_t l = 0; l < rendered.size(); ++l) {
        // x turns negative when a centred or right-aligned line is wider than the clamped bitmap;
        // the dx test below cuts off the excess.
        int x = align < 0   ? 0
                : align > 0 ? out.width - rendered[l].width
                            : (out.width - rendered[l].width) / 2;
        int baseline = int(l) * lineHeight + ascent;
        for (auto& [s, fontAscent] : rendered[l].pieces) {
            SDL_LockSurface(s);
            // Lines up baselines rather than tops: with baseline 43, a font of ascent 19 starts at
            // row 24 and one of ascent 15 at row 28.
            int top = baseline - fontAscent;
            for (int sy = 0; sy < s->h; ++sy) {
                int y = top + sy;
                if (y < 0 || y >= out.height) continue;
                const uint32_t* row =
                    reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + sy * s->pitch);
                uint8_t* dst = &out.pixels[size_t(y) * out.width];
                for (int sx = 0; sx < s->w; ++sx) {
                    int dx = x + sx;
                    if (dx < 0 || dx >= out.width) continue;
                    uint8_t a = uint8_t(row[sx] >> 24);  // ARGB8888
                    // Surfaces can overlap, so the stronger coverage wins and transparent pixels
                    // do not erase earlier ink.
                    dst[dx] = std::max(dst[dx], a);
                }
            }
            SDL_UnlockSurface(s);
            x += s->w;
            // The surfaces belong to this function from rendering until here, so a return added in
            // between would leak them.
            SDL_FreeSurface(s);
        }
    }
    return true;
}

}  // namespace plovane
