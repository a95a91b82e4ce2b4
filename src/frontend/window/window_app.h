// WindowApp: the desktop front end. An SDL2 window (portrait 540 × 960 by default, resizable, high-DPI
// aware) with an OpenGL ES 3.0 context and the GLES renderer. Each frame: pending events (the left
// mouse button, a touch or the space bar as the one finger, in drawable pixels with the origin
// bottom-left), the canvases' screen size, one game frame of real time, the drawing, then the swap —
// paced by vsync where it holds, else by sleeping to the frame-rate target.
// With --screenshot FILE --at T the game runs in fixed 1/60 s frames as fast as it can, the first
// frame whose unscaled game time is at least T s is drawn and written as a PNG, and the program ends.
// While a full-screen advertisement shows, the pointer belongs to it: a click on its close button
// closes it, and the game hears no press, move or release (a finger held when it opened is lifted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "frontend/window/gl_renderer.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

struct SDL_Window;

namespace plovane {

class GameRunner;
class Input;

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
    /// Feeds pending SDL events to the advertisement on screen, else to `input`; false once the
    /// window has been asked to close.
    bool PumpEvents(Input& input);
    /// Whether presses reach the game and the ad's close button (not while a replay plays its own).
    void ListenToPointer(bool on) { listening_ = on; }
    /// Shows the drawn frame.
    void Present();
    /// Plays the game in the window until it ends; returns the exit status.
    int Run(GameRunner& runner, const Options& options);

  private:
    Vec2 _toDrawable(float windowX, float windowY) const;
    bool _held() const { return mouseHeld_ || fingerHeld_ || spaceHeld_; }
    void _setHeld(Input& input, bool& source, bool on);

    std::filesystem::path contentDir_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;       // the driver accepted a swap interval of 1
    std::unique_ptr<GlRenderer> renderer_;
    // The one finger: held while any of these holds.
    bool mouseHeld_ = false, fingerHeld_ = false, spaceHeld_ = false;
    int64_t finger_ = -1;        // the touch that acts as the finger
    Vec2 pointer_{};             // last pointer position, column pixels, origin bottom-left
    bool gameHeld_ = false;      // the game has heard a press and no release yet
    bool closePressed_ = false;  // the ad's close button is being pressed
    bool listening_ = true;      // presses reach the game (not while a replay plays)
};

/// Writes `rgba` (rows bottom first, as ReadPixels gives them) as an opaque PNG at `path`; false with
/// the reason in `error`.
bool WriteScreenshotPng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                        int height, std::string* error);
/// Writes the measured contrast of a screenshot's texts and tracks as a JSON array of {what (the text,
/// or the track's picture), kind ("text" or "track"), rect (x, y, width, height: pixels from the bottom
/// left), ratio}; false, with the reason in `error`, when the file cannot be written.
bool WriteContrastJson(const std::filesystem::path& path,
                       const std::vector<GlRenderer::ContrastSample>& samples, std::string* error);
/// Writes the measured contrast of a screenshot's texts and tracks as a JSON array of {node, kind
/// ("text" or "track"), rect (x, y, width, height: pixels from the bottom left), ratio}; false, with
/// the reason in `error`, when the file cannot be written.
bool WriteContrastJson(const std::filesystem::path& path,
                       const std::vector<GlRenderer::ContrastSample>& samples, std::string* error);

/// The window front end of the program: refuses politely without a display, else opens the window,
/// starts the game and plays it. Returns the exit status.
int RunWindowApp(const Options& options);

}  // namespace plovane
