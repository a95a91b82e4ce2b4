/*
 * Checks a frame's RGBA pixels, turns the rows upside down, makes them opaque and hands them to
 * stb_image_write, whose implementation is compiled into this file by the macro below.
 */
#include "app/screenshot_png.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace plovane {

bool WriteScreenshotPng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                        int height, std::string* error) {
    // The cast makes the product size_t, so large sizes do not overflow int; a longer buffer
    // passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        *error = "no pixels";
        return false;
    }
    // PNG rows go top first; the screen's come bottom first. The frame is opaque.
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    const size_t stride = size_t(width) * 4;
    // For a height of 3, row 0 is copied from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgba[size_t(height - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, rows.data(), int(stride))) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace plovane
