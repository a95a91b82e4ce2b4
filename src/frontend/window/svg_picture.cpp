/*
 * Reads an SVG file through librsvg and paints it with cairo into a plain byte buffer. The picture
 * owns the librsvg handle from loading until its destructor, while each drawing makes and destroys
 * its own cairo surface, so one loaded picture serves many sizes.
 */
#include "frontend/window/svg_picture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>

namespace plovane {

std::unique_ptr<SvgPicture> SvgPicture::Load(const std::filesystem::path& path, std::string* error) {
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (!handle) {
        *error = failure ? failure->message : "?";
        if (failure) g_error_free(failure);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SvgPicture> picture(new SvgPicture());
    picture->handle_ = handle;
    picture->path_ = path.string();
    return picture;
}

SvgPicture::~SvgPicture() {
    if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

bool SvgPicture::Render(int width, int height, std::vector<uint8_t>& rgba) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* error = nullptr;
    bool drawn = rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), cr, &viewport, &error);
    if (!drawn) {
        std::fprintf(stderr, "plovane: sprite rendering failed: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush must come before the pixels are read directly.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied 0xAARRGGBB words; GL wants R, G, B, A bytes.
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    rgba.assign(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        // Cairo may pad its rows, so the source steps by stride while the output is packed at
        // width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* out = &rgba[size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            // For example 0x80402010 becomes the bytes 0x40, 0x20, 0x10, 0x80.
            uint32_t p = row[x];
            out[x * 4 + 0] = uint8_t(p >> 16);
            out[x * 4 + 1] = uint8_t(p >> 8);
            out[x * 4 + 2] = uint8_t(p);
            out[x * 4 + 3] = uint8_t(p >> 24);
        }
    }
    cairo_surface_destroy(surface);
    return drawn;
}

}  // namespace plovane
