// A replay recorded in the window: mouse presses and the space bar through SDL (its offscreen video
// driver), frames of uneven real time, a 540 × 960 screen; played headless, it gives the same digest.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/game_runner.h"
#include "app/window_input.h"
#include "frontend/window/window_app.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "support/run_program.h"

namespace plovane {
namespace {

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Mouse(Uint32 type, Vec2 window) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = int(window.x), e.motion.y = int(window.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT, e.button.x = int(window.x), e.button.y = int(window.y);
    }
    Push(e);
}

void Space(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_SPACE;
    Push(e);
}

TEST(ReplayWindow, AWindowRecordingOfMouseAndSpaceBarReplaysHeadlessToTheSameDigest) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // an explicit choice (say x11 under Xvfb) stays
    WindowApp app(PLOVANE_CONTENT_DIR);
    std::string error;
    if (app.Open(WindowDef{.fitToScreen = false}, &error) != WindowOpenResult::Opened)
        GTEST_SKIP() << "SDL cannot make a GLES 3 context here: " << error;
    const Vec2 size = app.drawableSize();
    WindowInput router;  // the window's events to the ad on screen, else to the game
    auto pump = [&](Input& input) {
        const std::vector<PlvInputEvent> events = app.PumpEvents();
        return router.Deliver(events.data(), uint32_t(events.size()), input, app.drawableSize());
    };

    auto dir = test::MakeTempDir("replay-window");
    std::ofstream(dir / "settings.json") << "{}";
    Options options;
    options.seed = 21;
    options.dataDir = dir / "data";
    options.settingsFile = dir / "settings.json";
    options.recordFile = dir / "window.jsonl";
    // Real frames are uneven: now and then one takes two or three times as long.
    const float kFrameSeconds[] = {1 / 60.f, 0.0161f, 0.0172f, 1 / 60.f, 0.034f, 0.0158f, 1 / 60.f, 0.051f};
    {
        GameRunner runner(options);
        ASSERT_FALSE(runner.Start());
        Input& input = runner.engine().input();
        pump(input);  // whatever the window had queued
        bool started = false;
        Vec2 clickAt{};
        int frame = 0;
        for (;; ++frame) {
            Scene* scene = runner.engine().scenes().activeScene();
            Node* canvas = scene ? scene->FindOrNull("Canvas") : nullptr;
            Node* start = canvas ? canvas->FindOrNull("GamePlay/StartBtn") : nullptr;
            if (!started && start && start->activeInHierarchy() && frame % 10 == 0) {
                // A click on start: down, a few frames, up, in window units (y grows downwards).
                Vec2 at = start->GetComponent<UiRect>()->WorldRect().center();
                clickAt = {at.x, size.y - at.y};
                Mouse(SDL_MOUSEBUTTONDOWN, clickAt);
                started = true;
            } else if (started && frame % 40 == 3) {
                Mouse(SDL_MOUSEBUTTONUP, clickAt);
            } else if (started && frame % 40 == 20) {
                Space(SDL_KEYDOWN);  // a hold of the space bar to lay steps, and a move of the mouse
                Mouse(SDL_MOUSEMOTION, {size.x / 2 + float(frame % 7), size.y / 2});
            } else if (started && frame % 40 == 32) {
                Space(SDL_KEYUP);
            }
            if (frame == 900) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                Push(quit);
            }
            if (!pump(input)) runner.RequestExit("window closed");
            Canvas::SetScreenSize(app.drawableSize());
            if (runner.Frame(kFrameSeconds[frame % 8])) break;
        }
        EXPECT_TRUE(started) << "the home screen never showed its start button";
    }

    std::ifstream in(dir / "window.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"screen\":[540.0,960.0]"), std::string::npos) << "the window's screen";
    EXPECT_NE(text.find("\"dt\":0.03333333"), std::string::npos) << "a frame of two steps";
    EXPECT_NE(text.find("\"down\":"), std::string::npos);
    EXPECT_NE(text.find("\"exit\":\"window closed\""), std::string::npos);

    auto played = test::RunProgram({"--headless", "--replay", (dir / "window.jsonl").string(), "--events"});
    EXPECT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_NE(played.FirstEvent("level_started"), nullptr) << "the click on start was heard";
    EXPECT_NE(played.err.find("matches the recording"), std::string::npos) << played.err << text;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plovane
