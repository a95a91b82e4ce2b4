// plovane in the browser: the page (web/index.html) hands over the command line built from its URL
// (?seed=1&autoplay&events: one option each), a save folder on IndexedDB and the content in the
// virtual file system. The browser owns the frame loop: one game frame of real time per animation
// frame, then the drawing, which the browser shows when the callback returns. Event lines go to
// stdout, which the page sends to the console. The page stores the saves after each change. The game
// ends as on the desktop (--levels, --seconds): the loop stops and the page hears the exit status,
// which it shows when it is an error. A hidden page pauses the game (no game time passes, no sound);
// a tab that hands the game to another one stops it for good. Vibrations go to navigator.vibrate.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <variant>
#include <vector>

#include "app/game_runner.h"
#include "app/options.h"
#include "app/window_input.h"
#include "frontend/window/audio_out.h"
#include "frontend/window/window_app.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/services/vibration.h"
#include "platform/ui/canvas.h"

// clang-format off
EM_JS(void, plovane_page_size, (int* width, int* height), {
    const size = Module.plovaneCanvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(void, plovane_prepare_art, (const char* artDir), {
    Module.plovanePrepareArt(UTF8ToString(artDir)).then(() => {
        if (Module.plovaneStopped) return;  // another tab took over meanwhile
        Module._plovane_web_start();
        Module.plovaneStartedAt = performance.now();
    });
});
EM_JS(void, plovane_saves_changed, (), { Module.plovaneSavesChanged(); });
EM_JS(void, plovane_first_frame, (), { Module.plovaneFirstFrame(); });
EM_JS(void, plovane_exited, (int status), { Module.plovaneExited(status); });
EM_JS(void, plovane_vibrate, (int milliseconds), { Module.plovaneVibrate(milliseconds); });
// clang-format on

namespace plovane {
namespace {

// A longer frame (a busy phone, a tab brought back, a garbage collection) counts as this long: the
// game slows for a moment rather than leaping, which a player holding a finger to time a step, or the
// built-in player, could not follow.
constexpr double kMaxFrameSeconds = 0.05;
// Recording or replaying, the game counts whole 1/60 s steps: on a faster screen an animation frame
// that comes sooner than this passes without a game frame.
constexpr double kLeastSteppedSeconds = 0.75 / 60;
// A replay asked to play headless runs this many game frames an animation frame, drawing the last.
constexpr int kFastReplayFrames = 20;
// One vibration: as long as the desktop's rumble.
constexpr int kVibrationMilliseconds = 300;

// The game, the window and the sound while the page plays.
struct WebGame {
    Options options;
    std::unique_ptr<WindowApp> app;
    std::unique_ptr<AudioOut> audio;
    std::unique_ptr<GameRunner> runner;
    WindowInput input;  // the page's touches to the ad on screen, else to the game
    double lastSeconds = 0;
    bool drawnOnce = false;
    bool stepped = false;  // recording or replaying
    bool fast = false;     // a replay with --headless: as fast as it goes
    bool paused = false;   // the page is hidden
    bool stopped = false;  // another tab plays, or the program has ended
};

WebGame* game = nullptr;

std::filesystem::path ContentDir(const Options& options) {
    return options.contentDir.empty() ? std::filesystem::path(PLOVANE_CONTENT_DIR) : options.contentDir;
}

// Every mixing channel and the music hold where they are, or go on.
void PauseSound(bool pause) {
    if (!game->audio || game->audio->output() == AudioOutput::Silent) return;
    if (pause) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void End(int status) {
    game->stopped = true;
    emscripten_cancel_main_loop();
    // The scenes go before the sound, the sound before the window.
    game->runner.reset();
    game->audio.reset();
    game->app.reset();
    plovane_saves_changed();
    plovane_exited(status);
}

// The window follows the page's frame (a turned phone, a resized browser, full screen).
void FollowPage() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return;
    int pageWidth = 0, pageHeight = 0, width = 0, height = 0;
    plovane_page_size(&pageWidth, &pageHeight);
    SDL_GetWindowSize(window, &width, &height);
    if (pageWidth != width || pageHeight != height) SDL_SetWindowSize(window, pageWidth, pageHeight);
}

void Frame() {
    GameRunner& runner = *game->runner;
    WindowApp& app = *game->app;
    FollowPage();
    const double now = emscripten_get_now() / 1000.0;
    if (game->stepped && !game->fast && now - game->lastSeconds < kLeastSteppedSeconds) return;
    const Rect column = app.column();  // the page's canvas is a column already: all of it
    Vec2 size = column.size();
    app.renderer().SetColumn({column.x, column.y});
    const std::vector<PlvInputEvent> events = app.PumpEvents();
    game->input.Deliver(events.data(), uint32_t(events.size()), runner.engine().input(),
                        size);  // never closed from inside

    const float seconds = float(std::min(now - game->lastSeconds, kMaxFrameSeconds));
    game->lastSeconds = now;
    for (int i = 0; i < (game->fast ? kFastReplayFrames : 1); ++i) {
        Canvas::SetScreenSize(size);
        if (auto status = runner.Frame(seconds)) return End(*status);
    }
    size = Canvas::screenSize();  // a replay plays on its recorded screen
    const bool drawn = size.x > 0 && size.y > 0 && runner.engine().scenes().activeScene();
    const PlvFrame& frame = runner.DescribeFrame(size, drawn);
    game->audio->Play(frame);
    if (drawn) {
        app.renderer().DrawFrame(frame);
        if (!game->drawnOnce) plovane_first_frame();
        game->drawnOnce = true;
    }
    app.Present();
}

}  // namespace
}  // namespace plovane

// Called by the page once the art is decoded: opens the window on the page's canvas and starts.
extern "C" EMSCRIPTEN_KEEPALIVE void plovane_web_start() {
    using namespace plovane;
    WebGame& g = *game;
    int width = 0, height = 0;
    plovane_page_size(&width, &height);
    g.app = std::make_unique<WindowApp>(ContentDir(g.options));
    std::string error;
    WindowDef def;
    def.width = width;
    def.height = height;
    def.fitToScreen = false;  // the page sizes the canvas
    if (g.app->Open(def, &error) != WindowOpenResult::Opened) {
        std::fprintf(stderr, "plovane: cannot open the window: %s\n", error.c_str());
        return plovane_exited(1);
    }
    // Sound starts silent in a browser: the page's first touch lets it be heard.
    // The audio plays the sound events of the frame descriptions.
    g.audio = std::make_unique<AudioOut>(AudioOutDef{.soundsDir = ContentDir(g.options) / "sounds"});
    g.runner = std::make_unique<GameRunner>(g.options);
    if (auto status = g.runner->Start()) return plovane_exited(*status);
    g.input.ListenToPointer(!g.runner->replaying());
    g.stepped = g.runner->replaying() || !g.options.recordFile.empty();
    Vibration::SetBackend([] { plovane_vibrate(kVibrationMilliseconds); });
    std::string why;
    if (g.audio->Open(&why) != AudioOutput::Device) std::fprintf(stderr, "plovane: %s\n", why.c_str());
    g.lastSeconds = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop(Frame, 0, false);
}

// The page is hidden (1) or shown again (0): hidden, no frame runs and the sound stops; shown, the
// game goes on from where it was, the time away not counted.
extern "C" EMSCRIPTEN_KEEPALIVE void plovane_web_pause(int hidden) {
    using namespace plovane;
    if (!game || !game->runner || game->stopped || game->paused == (hidden != 0)) return;
    game->paused = hidden != 0;
    if (game->paused) {
        emscripten_pause_main_loop();
    } else {
        game->lastSeconds = emscripten_get_now() / 1000.0;
        emscripten_resume_main_loop();
    }
    PauseSound(game->paused);
}

// Another tab takes the game over: this one stops for good (the page stores the saves after).
extern "C" EMSCRIPTEN_KEEPALIVE void plovane_web_stop() {
    using namespace plovane;
    if (!game || game->stopped) return;
    game->stopped = true;
    if (!game->runner) return;  // not started yet: it never will (the page sees to that)
    emscripten_cancel_main_loop();
    PauseSound(true);
}

// The game's clock (unscaled seconds since the start), for the page's tests; -1 before the start.
extern "C" EMSCRIPTEN_KEEPALIVE double plovane_web_game_seconds() {
    using namespace plovane;
    return game && game->runner ? game->runner->engine().time().unscaledTime() : -1.0;
}

int main(int argc, char** argv) {
    using namespace plovane;
    auto parsed = ParseOptions(argc, argv);
    if (auto* error = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n\n%s", error->message.c_str(), UsageText().c_str());
        plovane_exited(error->exitStatus);
        return error->exitStatus;
    }
    game = new WebGame{.options = std::get<Options>(parsed)};
    Options& options = game->options;
    if (options.help || options.version) {
        if (options.help) std::fputs(UsageText().c_str(), stdout);
        if (options.version) std::printf("plovane %s\n", PLOVANE_VERSION);
        plovane_exited(ExitStatus::kDone);
        return ExitStatus::kDone;
    }
    game->fast = options.headless && !options.replayFile.empty();
    if ((options.headless && !game->fast) || !options.screenshotFile.empty())
        std::fprintf(stderr,
                     "plovane: the page always plays in its canvas; --headless and --screenshot "
                     "are for the desktop\n");
    options.headless = options.realtime = false;
    options.screenshotFile.clear();
    // The art is decoded by the browser, which takes a moment; the game starts when it is ready.
    plovane_prepare_art((ContentDir(options) / "art").c_str());
    return 0;
}
