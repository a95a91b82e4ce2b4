// The window front end behind the front end interface: the window, its renderer, the sound and the
// rumble. The module plovane_window.so exports its entry (PLV_FRONTEND_ENTRY) and nothing else; the
// program finds the table there and checks its version before the first call.
#include "frontend/window/window_frontend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "frontend/window/audio_out.h"
#include "frontend/window/window_app.h"

namespace plovane {
namespace {

constexpr float kRumbleStrength = 0.7f;      // 0 … 1
constexpr Uint32 kRumbleMilliseconds = 300;  // one vibration

// SDL's haptic rumble while it lives, when a device can rumble; otherwise vibrations are not felt.
class HapticRumble {
  public:
    // Starts SDL's haptic subsystem and keeps the first device that opens, supports rumble and
    // accepts its initialisation, which SDL wants before a rumble is played. With no such device
    // haptic_ stays null and Rumble() does nothing.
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
    }
    // The device closes before the subsystem it came from. started_ lets a failed start skip the
    // quit, since SDL counts starts and quits per subsystem.
    ~HapticRumble() {
        if (haptic_) SDL_HapticClose(haptic_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    // A copy would close the same device twice.
    HapticRumble(const HapticRumble&) = delete;
    HapticRumble& operator=(const HapticRumble&) = delete;

    void Rumble() {
        if (haptic_) SDL_HapticRumblePlay(haptic_, kRumbleStrength, kRumbleMilliseconds);
    }

  private:
    SDL_Haptic* haptic_ = nullptr;
    bool started_ = false;
};

// The window, its sound and rumble while the front end is open.
struct WindowFrontend {
    // Null until Open succeeds and again after Close; the functions below test it to answer
    // without a window. Declared first, so it is also destroyed last.
    std::unique_ptr<WindowApp> app;
    std::unique_ptr<AudioOut> audio;
    std::unique_ptr<HapticRumble> rumble;
    // Events pumped from the window but not yet fetched, oldest first.
    std::deque<PlvInputEvent> pending;
    // Owns the characters that Description() hands out.
    std::string description;
};

// The one instance, passed to each function through the table as `self`; two windows at once would
// need a second instance and table.
WindowFrontend g_frontend;

// Cuts text to fit and always ends it with a NUL: 20 characters into a size of 8 leave 7 and the
// NUL. Size 0 returns early, as size - 1 would wrap round.
void CopyError(const std::string& text, char* error, uint32_t size) {
    if (!error || size == 0) return;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

// Only the window decides the result. On failure app is dropped again, so later calls find no
// window, and the reason goes to `error`; on success `error` is left untouched.
int32_t Open(void* self, const PlvOpenDef* def, char* error, uint32_t errorSize) {
    auto& f = *static_cast<WindowFrontend*>(self);
    const std::filesystem::path contentDir = def->contentDir;
    f.app = std::make_unique<WindowApp>(contentDir);
    WindowDef window;
    window.title = def->title ? def->title : "Plovane";
    window.width = def->width, window.height = def->height;
    window.fitToScreen = def->fitToScreen != 0;
    std::string why;
    switch (f.app->Open(window, &why)) {
        case WindowOpenResult::Opened:
            break;
        case WindowOpenResult::NoVideo:
            f.app.reset();
            CopyError(why, error, errorSize);
            return PLV_NO_VIDEO;
        case WindowOpenResult::Failed:
            f.app.reset();
            CopyError(why, error, errorSize);
            return PLV_OPEN_FAILED;
    }
    // Runs only once the window is open. Without sound both pointers stay null, and Present skips
    // sound and rumble alike.
    if (def->sound) {
        f.audio = std::make_unique<AudioOut>(AudioOutDef{.soundsDir = contentDir / "sounds"});
        // Missing sound output is reported on stderr and does not fail the opening; the AudioOut
        // stays and still gets each frame.
        if (f.audio->Open(&why) != AudioOutput::Device) std::fprintf(stderr, "plovane: %s\n", why.c_str());
        f.rumble = std::make_unique<HapticRumble>();
    }
    return PLV_OPENED;
}

// The game's screen is the window's portrait column.
void ScreenSize(void* self, float size[2]) {
    auto& f = *static_cast<WindowFrontend*>(self);
    const Vec2 s = f.app ? f.app->column().size() : Vec2{};
    size[0] = s.x, size[1] = s.y;
}

// Pumps the window only when the queue has run dry, so events keep their order and none is lost to
// a small buffer. Ten events with a capacity of 4 come out as 4, 4 and 2; the call after that
// pumps again.
uint32_t PollInput(void* self, PlvInputEvent* events, uint32_t capacity) {
    auto& f = *static_cast<WindowFrontend*>(self);
    if (f.pending.empty() && f.app)
        for (const PlvInputEvent& e : f.app->PumpEvents()) f.pending.push_back(e);
    uint32_t n = 0;
    for (; n < capacity && !f.pending.empty(); ++n) {
        events[n] = f.pending.front();
        f.pending.pop_front();
    }
    return n;
}

// Sound and rumble follow the frame even when draw is 0, so a frame that is not drawn is still
// heard and felt. However many vibrations a frame counts, it starts one rumble.
void Present(void* self, const PlvFrame* frame, int32_t draw) {
    auto& f = *static_cast<WindowFrontend*>(self);
    if (f.audio) f.audio->Play(*frame);
    if (f.rumble && frame->vibrations > 0) f.rumble->Rumble();
    if (draw && f.app) {
        // Asked anew for each drawn frame, since the window can be resized, and set before drawing
        // so that the picture lands in the current column.
        const Rect column = f.app->column();
        f.app->renderer().SetColumn({column.x, column.y});
        f.app->renderer().DrawFrame(*frame);
    }
}

// Shows what Present drew; apart from it, so that a caller can read pixels or skip the swap in
// between.
void Swap(void* self) {
    auto& f = *static_cast<WindowFrontend*>(self);
    if (f.app) f.app->Present();
}

int32_t Vsync(void* self) {
    auto& f = *static_cast<WindowFrontend*>(self);
    return f.app && f.app->vsync() ? 1 : 0;
}

// All or nothing: without a window, on a failed read or when the picture exceeds capacity it
// returns 0 and leaves the outputs alone. The vector in between makes the size known before rgba
// is written.
int32_t ReadPixels(void* self, uint8_t* rgba, uint32_t capacity, int32_t* width, int32_t* height) {
    auto& f = *static_cast<WindowFrontend*>(self);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!f.app || !f.app->renderer().ReadPixels(pixels, w, h) || pixels.size() > capacity) return 0;
    std::copy(pixels.begin(), pixels.end(), rgba);
    *width = w, *height = h;
    return 1;
}

// The pointer holds until the next call, which rewrites the string; empty without a window.
const char* Description(void* self) {
    auto& f = *static_cast<WindowFrontend*>(self);
    f.description = f.app ? f.app->renderer().description() : "";
    return f.description.c_str();
}

// Leaves the state as before Open, so a second call changes nothing and no old event reaches the
// next window.
void Close(void* self) {
    auto& f = *static_cast<WindowFrontend*>(self);
    // The sound and the rumble before the window.
    f.rumble.reset();
    f.audio.reset();
    f.app.reset();
    f.pending.clear();
}

void MeasureContrast(void* self, int32_t on) {
    auto& f = *static_cast<WindowFrontend*>(self);
    if (f.app) f.app->renderer().MeasureContrast(on != 0);
}

// With `none` set, or without a window, the file is still written, from an empty list.
int32_t WriteContrast(void* self, const char* path, int32_t none, char* error, uint32_t errorSize) {
    auto& f = *static_cast<WindowFrontend*>(self);
    const std::vector<GlRenderer::ContrastSample> nothing;
    std::string why;
    if (WriteContrastJson(path, none || !f.app ? nothing : f.app->renderer().contrastSamples(), &why))
        return 1;
    CopyError(why, error, errorSize);
    return 0;
}

// Filled by position, so the order must match PlvFrontend's fields. Swap and Close have the same
// signature: exchanging them would still compile.
const PlvFrontend kWindowFrontend = {PLV_FRONTEND_VERSION,
                                     sizeof(PlvFrontend),
                                     &g_frontend,
                                     Open,
                                     ScreenSize,
                                     PollInput,
                                     Present,
                                     Swap,
                                     Vsync,
                                     ReadPixels,
                                     Description,
                                     Close,
                                     MeasureContrast,
                                     WriteContrast};

}  // namespace

const PlvFrontend& WindowFrontendTable() {
    return kWindowFrontend;
}

}  // namespace plovane

extern "C" __attribute__((visibility("default"))) const PlvFrontend* plovane_frontend() {
    return &plovane::WindowFrontendTable();
}
// Stops the build when the entry's signature drifts from the type the program calls it through.
static_assert(std::is_same_v<decltype(&plovane_frontend), PlvFrontendEntry>);
