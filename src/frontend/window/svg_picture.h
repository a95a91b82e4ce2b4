// SvgPicture: one SVG file, drawn at any pixel size. Its root's preserveAspectRatio decides how it
// fills the size asked for (the default fits it, centred; "none" stretches it). On the desktop librsvg
// and cairo draw it; in the browser the page decodes it once and draws it on a canvas.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plovane {

class SvgPicture {
  public:
    /// The picture in the file at `path`; null with the reason in `error` when it cannot be read.
    static std::unique_ptr<SvgPicture> Load(const std::filesystem::path& path, std::string* error);
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    /// The picture at `width` × `height` pixels: R, G, B, A bytes, premultiplied, rows top first.
    /// Transparent where it draws nothing; false (reported on stderr) when drawing failed.
    bool Render(int width, int height, std::vector<uint8_t>& rgba) const;

  private:
    SvgPicture() = default;
    [[maybe_unused]] void* handle_ = nullptr;  // RsvgHandle* on the desktop; unused in the browser
    std::string path_;
};

}  // namespace plovane
