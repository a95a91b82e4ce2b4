// Renderer: the one interface through which the front end draws a frame. The window front end uses
// the GLES 3 renderer; headless runs use NullRenderer, which draws nothing and has no pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace plovane {

class Scene;

class Renderer {
  public:
    virtual ~Renderer() = default;
    /// Draws the sky of `active`, the 3D nodes of both scenes through the main camera, then every
    /// canvas, into a target of `screenPixels`.
    virtual void DrawFrame(const Scene& active, const Scene& persistent, Vec2 screenPixels) = 0;
    /// The last drawn frame as RGBA bytes, rows bottom first (as the screen's y axis); false when
    /// this renderer has no pixels.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
};

/// Headless: draws nothing.
class NullRenderer : public Renderer {
  public:
    void DrawFrame(const Scene&, const Scene&, Vec2) override {}
    bool ReadPixels(std::vector<uint8_t>&, int& w, int& h) override {
        w = h = 0;
        return false;
    }
};

}  // namespace plovane
