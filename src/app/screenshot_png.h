// The screenshot file of --screenshot: the frame read back from the front end, as a PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plovane {

/// Writes `rgba` (rows bottom first, as a front end reads them back) as an opaque PNG at `path`; false
/// with the reason in `error`.
bool WriteScreenshotPng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                        int height, std::string* error);

}  // namespace plovane
