// The program's window loop runs the game through any front end of the interface: on the null front
// end it plays as in a window, every frame handed over, drawn and with its sounds.
#include "app/window_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "frontend/null/null_frontend.h"
#include "support/run_program.h"

namespace plovane {
namespace {

TEST(WindowLoop, PlaysTheGameThroughTheNullFrontEndHandingItEveryFrame) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // the loop looks for a display before it opens
    const auto dir = test::MakeTempDir("null-frontend");
    Options options;
    options.autoplay = true;
    options.seed = 1;
    options.seconds = 4;
    options.dataDir = dir;
    const int status = RunWindow(NullFrontendTable(), options);
    std::filesystem::remove_all(dir);
    if (kept)
        setenv("SDL_VIDEODRIVER", kept->c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    EXPECT_EQ(status, ExitStatus::kDone);
    const NullFrontendCounts seen = NullFrontendSeen();
    EXPECT_GT(seen.presented, 30u) << "four seconds of frames, paced by sleeping (no vsync)";
    EXPECT_EQ(seen.drawn, seen.presented) << "every frame is drawn in a window";
    EXPECT_GT(seen.sounds, 0u) << "the music starts with the home screen";
}

}  // namespace
}  // namespace plovane
