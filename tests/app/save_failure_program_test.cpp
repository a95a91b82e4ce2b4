// The program when its writes to the save store start failing during play and later work again. The
// failures come from a file-size limit on the program (root too is bound by it), which the test lifts
// from outside once the first failure is logged; SIGXFSZ is ignored so that a write past the limit
// fails instead of ending the program, as a full disk does.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/watched_run.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

struct LimitedRun {
    int exitStatus = -1;
    std::vector<nlohmann::json> events;  // the event lines, in order
    size_t failedAt = 0;                 // index of the first "save_failed" line
    size_t liftedAt = 0;                 // index of the first line read after the limit was lifted
    bool lifted = false;
    std::string err;
};

bool IsLevelResult(const nlohmann::json& event) {
    return event["event"] == "level_passed" || event["event"] == "level_failed";
}

/// Runs the program with writes to any file limited to `limitBytes`. The limit is lifted at the first
/// level result after the first "save_failed" line, so that the writes of a level's end fail too.
LimitedRun RunWithFileSizeLimit(const std::vector<std::string>& args, rlim_t limitBytes) {
    LimitedRun run;
    bool failed = false;
    size_t read = 0;
    test::WatchedRun watched =
        test::RunWatched({.args = args,
                          .onEvent =
                              [&](pid_t pid, const nlohmann::json& event) {
                                  ++read;
                                  if (!failed && event["event"] == "save_failed") {
                                      failed = true;
                                      run.failedAt = read - 1;
                                  } else if (failed && !run.lifted && IsLevelResult(event)) {
                                      const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                                      run.lifted = ::prlimit(pid, RLIMIT_FSIZE, &none, nullptr) == 0;
                                      run.liftedAt = read;
                                  }
                                  return true;
                              },
                          .fileSizeLimit = limitBytes});
    run.exitStatus = watched.exitStatus;
    run.events = std::move(watched.events);
    run.err = std::move(watched.err);
    return run;
}

TEST(SaveFailureProgram, TheGamePlaysOnThroughFailedWritesAndTheNextGoodWriteSavesEverything) {
    const fs::path dir = test::MakeTempDir("save-failure");
    const fs::path data = dir / "data";
    // Past the store's first pages and its shared-memory index; the write-ahead log reaches it within
    // the first level or two.
    constexpr rlim_t kLimit = 64 * 1024;
    auto run = RunWithFileSizeLimit(
        {"--headless", "--autoplay", "--events", "--levels", "3", "--seed", "9", "--data-dir", data.string()},
        kLimit);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_TRUE(run.lifted) << "no write failed under the limit, or no level ended after it";
    const nlohmann::json& failure = run.events[run.failedAt];
    EXPECT_FALSE(failure["key"].get<std::string>().empty());
    EXPECT_FALSE(failure["reason"].get<std::string>().empty());
    EXPECT_NE(run.err.find("could not save"), std::string::npos) << run.err;

    // The level that ended while writes failed: its results were logged, none of its end's writes.
    const nlohmann::json& ended = run.events[run.liftedAt - 1];
    ASSERT_EQ(ended["event"], "level_passed") << ended;
    for (size_t i = run.failedAt; i < run.liftedAt; ++i)
        EXPECT_NE(run.events[i]["event"], "pref") << "a write succeeded under the limit: " << run.events[i];

    // The first good write brings the writes that failed with it, before the next level starts.
    std::map<std::string, nlohmann::json> flushed;
    size_t next = run.liftedAt;
    for (; next < run.events.size() && run.events[next]["event"] != "level_started"; ++next)
        if (run.events[next]["event"] == "pref") flushed[run.events[next]["key"]] = run.events[next]["value"];
    ASSERT_LT(next, run.events.size()) << "the game plays on";
    EXPECT_EQ(flushed["CurLevel"], ended["level"].get<int>() + 1);
    EXPECT_EQ(flushed["CurMap"], ended["next_map"]);
    EXPECT_TRUE(flushed.count("PassLevel"));
    EXPECT_TRUE(flushed.count(failure["key"])) << failure;

    int failures = 0, passed = 0, skipped = 0, coinSum = 0;
    std::map<std::string, nlohmann::json> lastPref;
    for (const nlohmann::json& e : run.events) {
        const std::string name = e["event"];
        if (name == "save_failed") ++failures;
        if (name == "pref") lastPref[e["key"]] = e["value"];
        if (name == "coins") coinSum += e["amount"].get<int>();
        if (name == "level_passed") ++(e.value("skipped", false) ? skipped : passed);
    }
    EXPECT_EQ(failures, 1) << "no write fails once the limit is lifted";

    // What the game held in memory is in the store: the level and the coins, and every key as the
    // log last reported it.
    auto stored = test::StoredPrefs(data / "prefs.sqlite3");
    EXPECT_EQ(stored["CurLevel"], std::to_string(1 + passed + skipped));
    EXPECT_EQ(stored["GameCoin"], std::to_string(coinSum));
    for (const auto& [key, value] : lastPref)
        EXPECT_EQ(stored[key], value.is_string() ? value.get<std::string>() : value.dump()) << key;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plovane
