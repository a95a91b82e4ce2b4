// WindowApp: the window of the desktop and browser front ends. An SDL2 window (portrait 540 × 960 by
// default, resizable, high-DPI aware) with an OpenGL ES 3.0 context and the GLES renderer. Its pending
// events become input events of the front end interface: the left mouse button, a touch or the space
// bar as the one finger, in drawable pixels with the origin bottom-left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/api/frontend_api.h"
#include "frontend/window/gl_renderer.h"
#include "platform/core/math.h"

struct SDL_Window;

namespace plovane {

struct WindowDef {
    std::string title = "Plovane";
    int width = 540;          // window units (points)
    int height = 960;         // window units
    bool fitToScreen = true;  // shrink, keeping the shape, when the screen is not tall enough
};

/// How opening the window went.
enum class WindowOpenResult {
    Opened,
    NoVideo,  // SDL has no video device (no display)
    Failed,   // a window or a GLES 3 context could not be made
};

class WindowApp {
  public:
    /// Sprites come from `contentDir`/art.
    explicit WindowApp(std::filesystem::path contentDir);
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    /// Starts SDL video, opens the window with its context and sets up the renderer; the reason is in
    /// `error` unless Opened.
    WindowOpenResult Open(const WindowDef& def, std::string* error);
    /// Size of the GL drawable, pixels (larger than the window on high-DPI screens).
    Vec2 drawableSize() const;
    /// The game's portrait column in the drawable, the screen the game sees: on a drawable wider than
    /// 9 : 16, its full height at 9 : 16, centred, with black bars beside it; else the whole drawable.
    Rect column() const;
    /// The column of a drawable of `drawable` pixels.
    static Rect ColumnOf(Vec2 drawable);
    GlRenderer& renderer() { return *renderer_; }
    /// The pending SDL events as input events in column pixels (PLV_INPUT_CLOSE once the window is
    /// asked to close).
    std::vector<PlvInputEvent> PumpEvents();
    /// Shows the drawn frame.
    void Present();
    /// The driver accepted a swap interval of 1.
    bool vsync() const { return vsync_; }

  private:
    Vec2 _toDrawable(float windowX, float windowY) const;
    bool _held() const { return mouseHeld_ || fingerHeld_ || spaceHeld_; }
    void _setHeld(std::vector<PlvInputEvent>& events, bool& source, bool on);

    std::filesystem::path contentDir_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;       // the driver accepted a swap interval of 1
    std::unique_ptr<GlRenderer> renderer_;
    // The one finger: held while any of these holds.
    bool mouseHeld_ = false, fingerHeld_ = false, spaceHeld_ = false;
    int64_t finger_ = -1;  // the touch that acts as the finger
    Vec2 pointer_{};       // last pointer position, drawable pixels, origin bottom-left
};

/// Writes the measured contrast of a screenshot's texts and tracks as a JSON array of {what (the text,
/// or the track's picture), kind ("text" or "track"), rect (x, y, width, height: pixels from the bottom
/// left), ratio}; false, with the reason in `error`, when the file cannot be written.
bool WriteContrastJson(const std::filesystem::path& path,
                       const std::vector<GlRenderer::ContrastSample>& samples, std::string* error);

}  // namespace plovane
