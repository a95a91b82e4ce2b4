#include "app/window_loop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/game_runner.h"
#include "app/screenshot_png.h"
#include "app/window_input.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/services/vibration.h"
#include "platform/ui/canvas.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
constexpr const char* kNoDisplay = "plovane: no display; try plovane --headless --autoplay";
constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;
constexpr int kDefaultFrameRate = 60;   // when the game sets no target
constexpr int kVsyncProbeFrames = 30;   // frames over which vsync must show that it paces
constexpr double kVsyncMinShare = 0.6;  // of the target interval an average frame must last
constexpr uint32_t kInputBatch = 64;    // events taken from the front end at a time

bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

Vec2 ScreenOf(const PlvFrontend& frontend) {
    float size[2] = {0, 0};
    frontend.screenSize(frontend.self, size);
    return {size[0], size[1]};
}

// The front end's pending input into the game; false once the window has been asked to close.
bool Pump(const PlvFrontend& frontend, WindowInput& router, Input& input, Vec2 screen) {
    bool open = true;
    PlvInputEvent events[kInputBatch];
    for (uint32_t n; (n = frontend.pollInput(frontend.self, events, kInputBatch)) > 0;) {
        open = router.Deliver(events, n, input, screen) && open;
        if (n < kInputBatch) break;
    }
    return open;
}

int Play(const PlvFrontend& frontend, GameRunner& runner, const Options& options) {
    using Clock = std::chrono::steady_clock;
    const bool screenshot = !options.screenshotFile.empty();
    const double shotAt = options.screenshotAtSeconds.value_or(0);
    WindowInput router;
    router.ListenToPointer(!runner.replaying());

    bool sleepPacing = !frontend.vsync(frontend.self);
    int probed = 0;
    double probedSeconds = 0;
    auto last = Clock::now();
    auto next = last;
    for (;;) {
        Vec2 size = ScreenOf(frontend);
        if (!Pump(frontend, router, runner.engine().input(), size)) runner.RequestExit("window closed");
        Canvas::SetScreenSize(size);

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
        // Every frame is described, drawn or not: its sounds, and the ad's countdown from its start.
        frontend.measureContrast(frontend.self, shotNow ? 1 : 0);
        frontend.present(frontend.self, &runner.DescribeFrame(size, drawn), drawn ? 1 : 0);
        if (screenshot && !shotNow) continue;  // nothing to see before the screenshot's frame
        if (shotNow) {
            std::vector<uint8_t> rgba(size_t(size.x) * size_t(size.y) * 4);
            int32_t w = 0, h = 0;
            std::string error = "the frame cannot be read back";
            std::filesystem::path measured = options.screenshotFile;
            measured.replace_extension(".contrast.json");
            char why[512] = "";
            if (!frontend.readPixels(frontend.self, rgba.data(), uint32_t(rgba.size()), &w, &h) ||
                !WriteScreenshotPng(options.screenshotFile, rgba, w, h, &error)) {
                std::fprintf(stderr, "plovane: screenshot not written: %s\n", error.c_str());
                return ExitStatus::kUsage;
            }
            // A full-screen ad covers every text measured under it.
            if (!frontend.writeContrast(frontend.self, measured.c_str(), AdOverlay::isShowing() ? 1 : 0, why,
                                        sizeof why)) {
                std::fprintf(stderr, "plovane: screenshot not written: %s\n", why);
                return ExitStatus::kUsage;
            }
            runner.RequestExit("screenshot");
            return runner.Frame(0).value_or(ExitStatus::kDone);
        }
        frontend.swap(frontend.self);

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
}  // namespace

int RunWindow(const PlvFrontend& frontend, const Options& options) {
    const bool screenshot = !options.screenshotFile.empty();
    if (!HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY") && !HasEnv("SDL_VIDEODRIVER")) {
        if (!screenshot) {
            std::fprintf(stderr, "%s\n", kNoDisplay);
            return ExitStatus::kWindowFailed;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a screenshot needs no screen
    }
    const std::string contentDir =
        options.contentDir.empty() ? std::string(PLOVANE_CONTENT_DIR) : options.contentDir.string();
    // A screenshot is always of the default size, whatever the screen; it runs faster than real time
    // and gets no sound.
    PlvOpenDef def{};
    def.size = sizeof def;
    def.title = "Plovane";
    def.width = 540, def.height = 960;
    def.fitToScreen = screenshot ? 0 : 1;
    def.sound = screenshot ? 0 : 1;
    def.contentDir = contentDir.c_str();
    char error[512] = "";
    switch (frontend.open(frontend.self, &def, error, sizeof error)) {
        case PLV_OPENED:
            break;
        case PLV_NO_VIDEO:
            if (!screenshot) {
                std::fprintf(stderr, "%s\n", kNoDisplay);
                return ExitStatus::kWindowFailed;
            }
            [[fallthrough]];
        default:
            std::fprintf(stderr, "plovane: cannot open the window: %s\n", error);
            return ExitStatus::kWindowFailed;
    }
    int status;
    {
        GameRunner runner(options);
        if (auto failed = runner.Start())
            status = *failed;
        else
            status = Play(frontend, runner, options);
    }
    frontend.close(frontend.self);
    return status;
}

}  // namespace plovane
