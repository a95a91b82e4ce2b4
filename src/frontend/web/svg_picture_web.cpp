// SvgPicture in the browser: the page has decoded every SVG of the content once, before the game
// starts (web/plovane-page.js, plovanePrepareArt), so drawing is synchronous: the browser draws the
// decoded image on a canvas at the size asked for, placed as its preserveAspectRatio says, and the
// pixels are read back. The canvas gives straight alpha; GL wants it premultiplied.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "frontend/window/svg_picture.h"

// clang-format off
EM_JS(int, plovane_svg_decoded, (const char* path), {
    return Module.plovaneSvgs && Module.plovaneSvgs[UTF8ToString(path)] ? 1 : 0;
});
EM_JS(int, plovane_svg_draw, (const char* path, int width, int height, unsigned char* out), {
    return Module.plovaneDrawSvg(UTF8ToString(path), width, height, out);
});
// clang-format on

namespace plovane {

std::unique_ptr<SvgPicture> SvgPicture::Load(const std::filesystem::path& path, std::string* error) {
    if (!plovane_svg_decoded(path.c_str())) {
        *error = "the browser could not decode it";
        return nullptr;
    }
    std::unique_ptr<SvgPicture> picture(new SvgPicture());
    picture->path_ = path.string();
    return picture;
}

SvgPicture::~SvgPicture() = default;

bool SvgPicture::Render(int width, int height, std::vector<uint8_t>& rgba) const {
    rgba.assign(size_t(width) * height * 4, 0);
    if (!plovane_svg_draw(path_.c_str(), width, height, rgba.data())) {
        std::fprintf(stderr, "plovane: sprite rendering failed: %s\n", path_.c_str());
        return false;
    }
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
    }
    return true;
}

}  // namespace plovane
