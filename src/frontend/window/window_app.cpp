#include "frontend/window/window_app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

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
    pointer_ = column().size() * 0.5f;  // where the space bar holds before the pointer moves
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

void WindowApp::_setHeld(std::vector<PlvInputEvent>& events, bool& source, bool on) {
    bool was = _held();
    source = on;
    bool is = _held();
    if (was == is) return;
    events.push_back({is ? uint32_t(PLV_INPUT_PRESS) : uint32_t(PLV_INPUT_RELEASE), pointer_.x, pointer_.y,
                      &source == &spaceHeld_ ? uint32_t(PLV_SOURCE_KEY) : uint32_t(PLV_SOURCE_POINTER)});
}

std::vector<PlvInputEvent> WindowApp::PumpEvents() {
    std::vector<PlvInputEvent> events;
    const Vec2 drawable = drawableSize();
    const Rect col = ColumnOf(drawable);
    // A touch in the column's pixels (outside it: beyond its edges, hitting nothing).
    auto touchAt = [&](float x, float y) {
        return Vec2{x * drawable.x - col.x, drawable.y - y * drawable.y - col.y};
    };
    auto move = [&] { events.push_back({PLV_INPUT_MOVE, pointer_.x, pointer_.y, PLV_SOURCE_POINTER}); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                events.push_back({PLV_INPUT_CLOSE, 0, 0, PLV_SOURCE_POINTER});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    events.push_back({PLV_INPUT_CLOSE, 0, 0, PLV_SOURCE_POINTER});
                break;
            // Touches arrive on their own below; SDL's mouse copies of them are skipped.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer_ = _toDrawable(float(e.button.x), float(e.button.y));
                _setHeld(events, mouseHeld_, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer_ = _toDrawable(float(e.motion.x), float(e.motion.y));
                move();
                break;
            case SDL_FINGERDOWN:
                if (fingerHeld_) break;  // a second finger does nothing
                finger_ = int64_t(e.tfinger.fingerId);
                pointer_ = touchAt(e.tfinger.x, e.tfinger.y);
                _setHeld(events, fingerHeld_, true);
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (!fingerHeld_ || int64_t(e.tfinger.fingerId) != finger_) break;
                pointer_ = touchAt(e.tfinger.x, e.tfinger.y);
                if (e.type == SDL_FINGERUP)
                    _setHeld(events, fingerHeld_, false);
                else
                    move();
                break;
            // The space bar holds the finger down where the pointer last was.
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.keysym.sym != SDLK_SPACE || e.key.repeat) break;
                _setHeld(events, spaceHeld_, e.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }
    return events;
}

void WindowApp::Present() {
    SDL_GL_SwapWindow(window_);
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

}  // namespace plovane
