// --stage brings the game to a screen the autopilot passes by, and stays there (headless, with the
// game's own content).
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace plovane {
namespace {

TEST(StagePilot, ReachesItsScreenAndPlaysNoFurther) {
    struct Case {
        std::string stage;
        std::string event, field, value;  // the first event that shows the screen
        int runs;                         // level_started events
        int passes;                       // level_passed events: the skip a watched ad pays for
        int failures;                     // level_failed events
        int seconds = 30;                 // of the run, at least 5 of them after the screen is reached
    };
    for (const Case& c :
         {Case{"settings", "panel", "name", "Settings", 0, 0, 0},
          Case{"failure", "panel", "name", "GameOver", 1, 0, 1},
          Case{"rewarded-ad", "ad_shown", "format", "rewarded", 1, 1, 1},
          // Past three tips and their hazards, then held at the fourth: not failed, not passed.
          Case{"tip-4", "stage_reached", "stage", "tip-4", 1, 0, 0, 45},
          // Landed on the victory run, then left under the victory panel: no next level.
          Case{"orbit", "panel", "name", "GameVictory", 1, 1, 0, 45}}) {
        SCOPED_TRACE(c.stage);
        auto dir = test::MakeTempDir("stage");
        auto run = test::RunProgram({"--headless", "--stage", c.stage, "--seed", "1", "--seconds",
                                     std::to_string(c.seconds), "--events", "--data-dir", dir.string()});
        std::filesystem::remove_all(dir);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        nlohmann::json shown = run.FirstEvent(c.event);
        ASSERT_TRUE(shown.is_object()) << run.out;
        EXPECT_EQ(shown[c.field], c.value);
        EXPECT_LT(shown["t"].get<double>(), c.seconds - 5);
        EXPECT_EQ(run.FirstEvent("stage_reached")["stage"], c.stage) << "a screenshot is timed by it";
        int runs = 0, passes = 0, failures = 0;
        for (auto& e : run.Events()) {
            runs += e["event"] == "level_started";
            passes += e["event"] == "level_passed";
            failures += e["event"] == "level_failed";
        }
        EXPECT_EQ(runs, c.runs) << run.out;
        EXPECT_EQ(passes, c.passes) << run.out;
        EXPECT_EQ(failures, c.failures) << run.out;
    }
}

}  // namespace
}  // namespace plovane
