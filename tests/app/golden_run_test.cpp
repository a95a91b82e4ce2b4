// A golden seeded run: three levels played by the autopilot with seed 1, the event log reduced to one
// digest. Any change in what the game does or when (to the millisecond) changes the digest, so an
// unintended change of behaviour shows at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace plovane {
namespace {

using test::MakeTempDir;
using test::RunProgram;

// Every event line as sorted-key JSON with "t" in whole milliseconds, one line each.
std::string ReducedLog(const test::ProgramRun& run) {
    std::string reduced;
    for (auto e : run.Events()) {
        e["t"] = std::llround(e["t"].get<double>() * 1000);
        reduced += e.dump() + "\n";
    }
    return reduced;
}

// FNV-1a, 64 bits, as 16 hex digits.
std::string Digest(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

TEST(GoldenRun, ThreeAutoplayedLevelsWithSeedOneGiveTheRecordedEventLog) {
    // When a change of behaviour is intended (courses, timings, rewards ...), run this test, check the
    // reduced log it prints against what the change should do, and paste the new digest here with a
    // line in the commit message saying why it changed.
    const std::string kGolden = "b07a1326b770ac2b";

    auto dir = MakeTempDir("golden");
    std::ofstream(dir / "settings.json") << "{}";  // no settings of the machine's user
    auto run =
        RunProgram({"--headless", "--autoplay", "--levels", "3", "--seed", "1", "--events", "--data-dir",
                    (dir / "data").string(), "--settings", (dir / "settings.json").string()});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string reduced = ReducedLog(run);
    EXPECT_EQ(Digest(reduced), kGolden) << "reduced event log:\n" << reduced;
}

}  // namespace
}  // namespace plovane
