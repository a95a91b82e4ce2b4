#include "frontend/window/window_app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/game_runner.h"
#include "frame/frame_describer.h"
#include "frontend/window/audio_out.h"
#include "platform/scene/engine.h"
#include "platform/scene/input.h"
#include "platform/scene/scene.h"
#include "platform/services/vibration.h"
#include "platform/ui/canvas.h"
#include "sandbox/ad_overlay.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#if defined(__SANITIZE_ADDRESS__)
// Leak checking in sanitizer builds: libdbus, which SDL's X11 and Wayland backends start, keeps an
// allocation that it never frees; not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace plovane {

namespace {
constexpr const char* kNoDisplay = "plovane: no display; try plovane --headless --autoplay";
constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;
constexpr int kDefaultFrameRate = 60;        // when the game sets no target
constexpr int kVsyncProbeFrames = 30;        // frames over which vsync must show that it paces
constexpr double kVsyncMinShare = 0.6;       // of the target interval an average frame must last
constexpr Vec2 kOffScreen{-1e4f, -1e4f};     // a release here lands on no button
constexpr float kRumbleStrength = 0.7f;      // 0 … 1
constexpr Uint32 kRumbleMilliseconds = 300;  // one default vibration

bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's haptic rumble behind Vibration::Vibrate while it lives, when a device can rumble; otherwise
// vibrations stay counted only.
class HapticRumble {
  public:
    HapticRumble() {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
        started_ = true;
        for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
                haptic_ = h;
            else if (h)
                SDL_HapticClose(h);
        }
        if (haptic_)
            Vibration::SetBackend(
                [h = haptic_] { SDL_HapticRumblePlay(h, kRumbleStrength, kRumbleMilliseconds); });
    }
    ~HapticRumble() {
        if (haptic_) {
            Vibration::SetBackend(nullptr);
            SDL_HapticClose(haptic_);
        }
        if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    HapticRumble(const HapticRumble&) = delete;
    HapticRumble& operator=(const HapticRumble&) = delete;

  private:
    SDL_Haptic* haptic_ = nullptr;
    bool started_ = false;
};
}  // namespace

WindowApp::WindowApp(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

WindowApp::~WindowApp() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();  // its GL objects go while the context lives
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    // SDL video and the GL driver stay up until the process ends (see Open).
}

WindowOpenResult WindowApp::Open(const WindowDef& def, std::string* error) {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return WindowOpenResult::NoVideo;
    }
    // Before the driver loads: the ES profile decides which one SDL picks.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The GL driver is loaded once and kept for the life of the process: unloading Mesa's drivers
    // leaves allocations behind in code that is gone, which leak checkers report and cannot name.
    // SDL video, which would unload it on quitting, stays up as well.
    static bool glDriverLoaded = false;
    if (!glDriverLoaded) {
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            *error = std::string("no OpenGL ES driver: ") + SDL_GetError();
            return WindowOpenResult::Failed;
        }
        glDriverLoaded = true;
    }

    // Portrait on any screen: shrink to the usable height, keeping the shape.
    int width = def.width, height = def.height;
    SDL_Rect usable;
    if (def.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
        height > usable.h - 40) {
        int fit = std::max(240, usable.h - 40);
        width = width * fit / height;
        height = fit;
    }

    window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        *error = std::string("no window: ") + SDL_GetError();
        return WindowOpenResult::Failed;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        *error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return WindowOpenResult::Failed;
    }
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    renderer_ = std::make_unique<GlRenderer>(contentDir_);
    if (!renderer_->Init(error)) {
        renderer_.reset();
        return WindowOpenResult::Failed;
    }
    return WindowOpenResult::Opened;
}

Vec2 WindowApp::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

Rect WindowApp::ColumnOf(Vec2 drawable) {
    // As the page does it: a screen narrower than 9 : 16 (a phone held upright) is all column.
    const float w = std::min(drawable.x, std::round(drawable.y * 9 / 16));
    return {std::floor((drawable.x - w) / 2), 0, w, drawable.y};
}

Rect WindowApp::column() const {
    return ColumnOf(drawableSize());
}

Vec2 WindowApp::_toDrawable(float windowX, float windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 d = drawableSize();
    float sx = ww > 0 ? d.x / float(ww) : 1, sy = wh > 0 ? d.y / float(wh) : 1;
    Rect c = ColumnOf(d);
    return {windowX * sx - c.x, d.y - windowY * sy - c.y};
}

void WindowApp::_setHeld(Input& input, bool& source, bool on) {
    if (!listening_) return;  // a replay plays its own input
    bool was = _held();
    source = on;
    bool is = _held();
    if (was == is) return;
    if (AdOverlay::isShowing()) {
        // A click: pressed and released on the close button.
        bool inside = AdOverlay::closeButtonShown() &&
                      FrameDescriber::AdCloseButtonRect(column().size()).Contains(pointer_);
        if (is) {
            closePressed_ = inside;
        } else {
            if (closePressed_ && inside) AdOverlay::Close();
            closePressed_ = false;
        }
        return;
    }
    closePressed_ = false;
    if (is) {
        // The banner strip is the ad network's view over the game: a press on it reaches nothing
        // below, and its release is not heard either. The space bar holds wherever the pointer is.
        if (&source != &spaceHeld_ && AdOverlay::bannerShown() &&
            FrameDescriber::AdBannerRect(column().size()).Contains(pointer_))
            return;
        input.InjectPress(pointer_);
        gameHeld_ = true;
    } else if (gameHeld_) {  // a press the ad took away has been released already
        input.InjectRelease(pointer_);
        gameHeld_ = false;
    }
}

bool WindowApp::PumpEvents(Input& input) {
    bool open = true;
    const Vec2 drawable = drawableSize();
    const Rect col = ColumnOf(drawable);
    // A touch in the column's pixels (outside it: beyond its edges, hitting nothing).
    auto touchAt = [&](float x, float y) {
        return Vec2{x * drawable.x - col.x, drawable.y - y * drawable.y - col.y};
    };
    if (AdOverlay::isShowing() && gameHeld_) {
        // The ad came up under a held finger: lift it off the screen, which clicks nothing.
        input.InjectRelease(kOffScreen);
        gameHeld_ = false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            // Touches arrive on their own below; SDL's mouse copies of them are skipped.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer_ = _toDrawable(float(e.button.x), float(e.button.y));
                _setHeld(input, mouseHeld_, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer_ = _toDrawable(float(e.motion.x), float(e.motion.y));
                if (!AdOverlay::isShowing()) input.InjectMove(pointer_);
                break;
            case SDL_FINGERDOWN:
                if (fingerHeld_) break;  // a second finger does nothing
                finger_ = int64_t(e.tfinger.fingerId);
                pointer_ = touchAt(e.tfinger.x, e.tfinger.y);
                _setHeld(input, fingerHeld_, true);
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (!fingerHeld_ || int64_t(e.tfinger.fingerId) != finger_) break;
                pointer_ = touchAt(e.tfinger.x, e.tfinger.y);
                if (e.type == SDL_FINGERUP)
                    _setHeld(input, fingerHeld_, false);
                else if (!AdOverlay::isShowing())
                    input.InjectMove(pointer_);
                break;
            // The space bar holds the finger down where the pointer last was.
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.keysym.sym != SDLK_SPACE || e.key.repeat) break;
                _setHeld(input, spaceHeld_, e.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }
    return open;
}

void WindowApp::Present() {
    SDL_GL_SwapWindow(window_);
}

int WindowApp::Run(GameRunner& runner, const Options& options) {
    using Clock = std::chrono::steady_clock;
    const bool screenshot = !options.screenshotFile.empty();
    const double shotAt = options.screenshotAtSeconds.value_or(0);
    pointer_ = column().size() * 0.5f;
    ListenToPointer(!runner.replaying());

    bool sleepPacing = !vsync_;
    int probed = 0;
    double probedSeconds = 0;
    auto last = Clock::now();
    auto next = last;
    for (;;) {
        if (!PumpEvents(runner.engine().input())) runner.RequestExit("window closed");
        const Rect col = column();
        Vec2 size = col.size();
        Canvas::SetScreenSize(size);
        renderer_->SetColumn({col.x, col.y});

        auto now = Clock::now();
        float seconds =
            screenshot ? kScreenshotFrameSeconds : std::chrono::duration<float>(now - last).count();
        last = now;
        if (auto status = runner.Frame(seconds)) {
            if (screenshot)
                std::fprintf(stderr, "plovane: the program ended before the screenshot at %g s\n", shotAt);
            return *status;
        }
        size = Canvas::screenSize();  // a replay plays on its recorded screen
        bool shotNow = screenshot && runner.engine().time().unscaledTime() + 1e-9 >= shotAt;
        const bool drawn =
            (!screenshot || shotNow) && size.x > 0 && size.y > 0 && runner.engine().scenes().activeScene();
        // Every frame is described, drawn or not: the ad overlay's countdown is followed from its start.
        const PlvFrame& frame = runner.DescribeFrame(size, drawn);
        if (screenshot && !shotNow) continue;  // nothing to see before the screenshot's frame
        renderer_->MeasureContrast(shotNow);
        if (drawn) renderer_->DrawFrame(frame);
        if (shotNow) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            std::string error = "the frame cannot be read back";
            std::filesystem::path measured = options.screenshotFile;
            measured.replace_extension(".contrast.json");
            // A full-screen ad covers every text measured under it.
            const std::vector<GlRenderer::ContrastSample> none;
            const auto& samples = AdOverlay::isShowing() ? none : renderer_->contrastSamples();
            if (!renderer_->ReadPixels(rgba, w, h) ||
                !WriteScreenshotPng(options.screenshotFile, rgba, w, h, &error) ||
                !WriteContrastJson(measured, samples, &error)) {
                std::fprintf(stderr, "plovane: screenshot not written: %s\n", error.c_str());
                return ExitStatus::kUsage;
            }
            runner.RequestExit("screenshot");
            return runner.Frame(0).value_or(ExitStatus::kDone);
        }
        Present();

        // Pace to the target: vsync, unless it turns out not to hold frames back (offscreen, a faster
        // screen); then sleep.
        int fps = runner.engine().time().targetFrameRate();
        double interval = 1.0 / (fps > 0 ? fps : kDefaultFrameRate);
        if (!sleepPacing && probed < kVsyncProbeFrames) {
            probedSeconds += std::chrono::duration<double>(Clock::now() - now).count();
            if (++probed == kVsyncProbeFrames && probedSeconds / probed < kVsyncMinShare * interval)
                sleepPacing = true;
        }
        if (sleepPacing) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            auto after = Clock::now();
            if (next < after - std::chrono::milliseconds(100)) next = after;  // fell far behind: no rush
            std::this_thread::sleep_until(next);
        }
    }
}

bool WriteScreenshotPng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width,
                        int height, std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        *error = "no pixels";
        return false;
    }
    // PNG rows go top first; the screen's come bottom first. The frame is opaque.
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgba[size_t(height - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, rows.data(), int(stride))) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteContrastJson(const std::filesystem::path& path,
                       const std::vector<GlRenderer::ContrastSample>& samples, std::string* error) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    std::fputs("[\n", out);
    for (size_t i = 0; i < samples.size(); ++i) {
        const GlRenderer::ContrastSample& s = samples[i];
        std::string what;  // as a JSON string: quotes and backslashes escaped, line breaks as spaces
        for (char c : s.what) {
            if (c == '"' || c == '\\') what += '\\';
            what += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
        std::fprintf(
            out, "  {\"what\": \"%s\", \"kind\": \"%s\", \"rect\": [%g, %g, %g, %g], \"ratio\": %.2f}%s\n",
            what.c_str(), s.track ? "track" : "text", double(s.screen[0]), double(s.screen[1]),
            double(s.screen[2]), double(s.screen[3]), double(s.ratio), i + 1 < samples.size() ? "," : "");
    }
    std::fputs("]\n", out);
    const bool written = std::fclose(out) == 0;
    if (!written) *error = "cannot write " + path.string();
    return written;
}

int RunWindowApp(const Options& options) {
    const bool screenshot = !options.screenshotFile.empty();
    if (!HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY") && !HasEnv("SDL_VIDEODRIVER")) {
        if (!screenshot) {
            std::fprintf(stderr, "%s\n", kNoDisplay);
            return ExitStatus::kWindowFailed;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // a screenshot needs no screen
    }
    std::filesystem::path contentDir = options.contentDir.empty() ? PLOVANE_CONTENT_DIR : options.contentDir;
    WindowApp app(contentDir);
    std::string error;
    // A screenshot is always of the default size, whatever the screen.
    switch (app.Open(WindowDef{.fitToScreen = !screenshot}, &error)) {
        case WindowOpenResult::Opened:
            break;
        case WindowOpenResult::NoVideo:
            if (!screenshot) {
                std::fprintf(stderr, "%s\n", kNoDisplay);
                return ExitStatus::kWindowFailed;
            }
            [[fallthrough]];
        case WindowOpenResult::Failed:
            std::fprintf(stderr, "plovane: cannot open the window: %s\n", error.c_str());
            return ExitStatus::kWindowFailed;
    }
    // Sound and rumble, made before the game and gone after it; they hook into the game's engine once
    // it is started. A screenshot runs faster than real time: it gets neither.
    AudioOut audio(AudioOutDef{.soundsDir = contentDir / "sounds"});
    std::unique_ptr<HapticRumble> rumble;
    GameRunner runner(options);
    if (auto status = runner.Start()) return *status;
    if (!screenshot) {
        std::string why;
        if (audio.Open(&why) != AudioOutput::Device) std::fprintf(stderr, "plovane: %s\n", why.c_str());
        rumble = std::make_unique<HapticRumble>();
    }
    return app.Run(runner, options);
}

}  // namespace plovane
