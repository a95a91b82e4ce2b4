// Replays end to end: a recorded run plays again to the same events, a damaged or foreign replay is
// refused in one line naming the place, and the replays of tests/replays still play as recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace plovane {
namespace {

using test::MakeTempDir;
using test::RunProgram;

// getline drops the newline, so the result does not show whether the last line had one. A missing
// or empty file gives no lines at all.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// With `lastNewline` false, the newline after the last line is left out, which makes a file that
// stops in the middle of a line. No lines give an empty file either way.
void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                bool lastNewline = true) {
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < lines.size(); ++i)
        out << lines[i] << (i + 1 < lines.size() || lastNewline ? "\n" : "");
}

// Counts newlines, not pieces of text: "a\n" is one line, and "a" without its newline is none. An
// error expected to be one line must therefore end with a newline.
int LineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// One recorded run for the whole suite: a level and a half of the built-in player, late as a person.
class Replays : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite. The tests share this recording, so they must
    // leave it as it is and do their damage to copies.
    static void SetUpTestSuite() {
        // `dir_` has to be set before anything else here, because replay() reads through it.
        dir_ = new std::filesystem::path(MakeTempDir("replays"));
        std::ofstream(*dir_ / "settings.json") << "{}";
        recorded_ = new test::ProgramRun(
            RunProgram({"--headless", "--autoplay", "--autoplay-late", "6", "--levels", "2", "--seed", "11",
                        "--events", "--data-dir", (*dir_ / "data").string(), "--settings",
                        (*dir_ / "settings.json").string(), "--record", replay().string()}));
    }
    static void TearDownTestSuite() {
        // The directory goes while `dir_` still points to its path; the pointers are deleted after
        // that.
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete recorded_;
    }
    static std::filesystem::path replay() { return *dir_ / "run.jsonl"; }
    /// The recording with `change` made to its lines, as `name`.
    static std::filesystem::path Changed(const std::string& name,
                                         const std::function<void(std::vector<std::string>&)>& change) {
        // The recording is read anew at each call, so the changes of one test do not show up in
        // the file of another.
        auto lines = ReadLines(replay());
        change(lines);
        auto path = *dir_ / name;
        WriteLines(path, lines);
        return path;
    }

    // Set by SetUpTestSuite and deleted by TearDownTestSuite; valid just between the two.
    static std::filesystem::path* dir_;
    static test::ProgramRun* recorded_;
};
std::filesystem::path* Replays::dir_ = nullptr;
test::ProgramRun* Replays::recorded_ = nullptr;

TEST_F(Replays, ARecordedHeadlessRunReplaysToTheSameEventLogAndSaysItsDigestMatches) {
    // The other checks need a whole recording, so a failed recording run stops the test here with
    // the program's own error text.
    ASSERT_EQ(recorded_->exitStatus, 0) << recorded_->err;
    auto lines = ReadLines(replay());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_LT(std::filesystem::file_size(replay()), 4000u) << "two levels in a few KB";
    // A recording is lines of JSON: the first is the header with the seed and the saves the run
    // started from, the last holds the reason for the exit and the digest of the events, and the
    // inputs stand between them.
    auto header = nlohmann::json::parse(lines.front());
    EXPECT_EQ(header["replay"], 1);
    EXPECT_EQ(header["seed"], 11);
    EXPECT_EQ(header["store"], nlohmann::json::object()) << "a fresh install";
    auto end = nlohmann::json::parse(lines.back());
    EXPECT_EQ(end["exit"], "levels");

    // Neither seed, levels nor autoplay is given: what the replay needs of them has to come from
    // the file.
    auto played = RunProgram({"--headless", "--replay", replay().string(), "--events"});
    EXPECT_EQ(played.exitStatus, 0) << played.err;
    EXPECT_EQ(played.out, recorded_->out) << "the same events at the same times";
    // The whole error output is compared, so a further warning would fail the test as well.
    EXPECT_EQ(played.err,
              "plovane: replay digest " + end["digest"].get<std::string>() + " matches the recording\n");
}

TEST_F(Replays, AReplayStartsFromItsRecordedSavesInAnEmptyDataDirAndRefusesOneThatHoldsSaves) {
    auto withSaves = Changed("saves.jsonl", [](auto& lines) {
        auto header = nlohmann::json::parse(lines[0]);
        // The original recording has an empty store here. With other saves and the same inputs the
        // game goes differently, so the digest at the end of the file no longer fits.
        header["store"] = {{"GameCoin", 777}, {"CurLevel", 1}};
        lines[0] = header.dump();
    });
    auto data = *dir_ / "replay-data";
    auto played = RunProgram({"--headless", "--replay", withSaves.string(), "--data-dir", data.string()});
    // Status 5 means that the replay was played to the end but gave other events; a replay refused
    // before play gives 2.
    EXPECT_EQ(played.exitStatus, 5) << "other saves play another game: " << played.err;
    EXPECT_NE(played.err.find("differs from the recording's"), std::string::npos) << played.err;
    auto stored = test::StoredPrefs(data / "prefs.sqlite3");
    EXPECT_EQ(stored.count("GameCoin"), 1u) << "the recorded coins went in and the run added to them";
    EXPECT_NE(stored["GameCoin"], "0");

    // The same data dir, now holding the saves of the run above. The replay used is the unchanged
    // recording, so the saves are the one reason left to refuse it.
    auto again = RunProgram({"--headless", "--replay", replay().string(), "--data-dir", data.string()});
    EXPECT_EQ(again.exitStatus, 2);
    EXPECT_EQ(LineCount(again.err), 1) << again.err;
    EXPECT_NE(again.err.find(data.string() + " holds saves already"), std::string::npos) << again.err;
}

TEST_F(Replays, ADamagedReplayIsAnErrorNamingItsLine) {
    const auto lines = ReadLines(replay());
    const std::string last = std::to_string(lines.size());
    struct Case {
        // More than a label: a case whose `what` contains "middle" is written without its last
        // newline. Keep that in mind when rewording one.
        const char* what;
        std::function<void(std::vector<std::string>&)> damage;
        std::string expected;  // after "FILE:"
    };
    const std::vector<Case> cases = {
        {"bad JSON", [](auto& l) { l[2] = "{\"f\": 12, \"down\": [1, "; }, "3: not a JSON object"},
        {"frames out of order", [](auto& l) { l[3] = "{\"f\": 0, \"up\": [1, 1]}"; },
         "4: frame 0 comes after frame "},
        {"a header without its seed",
         [](auto& l) {
             auto h = nlohmann::json::parse(l[0]);
             h.erase("seed");
             l[0] = h.dump();
         },
         "1: no \"seed\""},
        {"an unknown input", [](auto& l) { l[1] = "{\"f\": 1, \"jump\": true}"; }, "2: no known input"},
        {"a position that is no pair", [](auto& l) { l[1] = "{\"f\": 1, \"down\": [1]}"; },
         "2: \"down\" is not a pair of numbers"},
        {"truncated: no last line", [](auto& l) { l.pop_back(); }, last + ": the replay stops without"},
        {"truncated in the middle of a line", [](auto& l) { l.back().resize(l.back().size() / 2); },
         last + ": cut short in the middle of the line"},
        {"a line after the last", [](auto& l) { l.push_back(l[1]); },
         std::to_string(lines.size() + 1) + ": a line after the last line"},
        {"empty", [](auto& l) { l.clear(); }, "1: empty"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = *dir_ / ("damaged-" + std::to_string(i++) + ".jsonl");
        auto damaged = ReadLines(replay());
        c.damage(damaged);
        // A cut-short file ends where the bytes end, without a newline.
        WriteLines(path, damaged, std::string(c.what).find("middle") == std::string::npos);
        auto run = RunProgram({"--headless", "--replay", path.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        EXPECT_EQ(LineCount(run.err), 1) << run.err;
        // rfind with position 0 finds the text just at the very start, so this is a test of the
        // prefix. The rest of the message, such as the number of the earlier frame, is left open.
        EXPECT_EQ(run.err.rfind("plovane: " + path.string() + ":" + c.expected, 0), 0u) << run.err;
    }
}

TEST_F(Replays, AReplayOfOtherContentOrAnotherProgramIsRefusedInOneLineUnlessPlayedAnyway) {
    // `field` is the header entry to replace by `value`, and `named` is the piece of the error
    // that must tell the user what is foreign about the file.
    struct Case {
        const char* field;
        nlohmann::json value;
        std::string named;
    };
    for (const Case& c : {Case{"content", "0123456789abcdef0123456789abcdef", "recorded with other content"},
                          Case{"program", "0.0.9", "recorded by plovane 0.0.9"},
                          Case{"replay", 2, "is of replay format 2"}}) {
        SCOPED_TRACE(c.field);
        auto path = Changed(std::string("foreign-") + c.field + ".jsonl", [&](auto& lines) {
            auto header = nlohmann::json::parse(lines[0]);
            // Replaces this one entry; the saves, the inputs and the recorded digest stay, so a
            // refusal can only come from the changed field.
            header[c.field] = c.value;
            lines[0] = header.dump();
        });
        auto refused = RunProgram({"--headless", "--replay", path.string()});
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_EQ(LineCount(refused.err), 1) << refused.err;
        EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
        // Just the content case goes on to be played anyway. `field` is a pointer to characters,
        // so one side is made a std::string to compare the text and not the addresses.
        if (c.field != std::string("content")) continue;
        // The header is all that differs: played anyway, the game is the same.
        auto anyway = RunProgram({"--headless", "--replay", path.string(), "--replay-anyway"});
        EXPECT_EQ(anyway.exitStatus, 0) << anyway.err;
        EXPECT_NE(anyway.err.find("matches the recording"), std::string::npos) << anyway.err;
    }
}

TEST_F(Replays, ACutShortReplayPlayedAnywayPlaysToItsLastInput) {
    // Dropping the second half also drops the last line with its digest: of 50 lines, the first 25
    // stay. The run can then end well without a digest to match, which is why status 0 is expected
    // and not 5.
    auto path = Changed("cut.jsonl", [](auto& lines) { lines.resize(lines.size() / 2); });
    auto run = RunProgram({"--headless", "--replay", path.string(), "--replay-anyway", "--events"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.FirstEvent("exit")["reason"], "replay ended");
    EXPECT_NE(run.err.find("cut short: nothing to compare"), std::string::npos) << run.err;
}

// The replays kept in the repository: human-style play that must keep playing as it did.
TEST(KeptReplays, EachPlaysAsRecorded) {
    const auto dir = std::filesystem::path(PLOVANE_TEST_CONTENT_DIR).parent_path() / "replays";
    // Counts the replays found, so that a directory emptied by mistake fails at the end of the
    // test and does not pass with nothing played.
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".jsonl") continue;
        SCOPED_TRACE(entry.path().string());
        ++played;
        // Content that changed without changing the game (music, strings in a scene) still plays the
        // same game: what counts is the event digest.
        auto run = RunProgram({"--headless", "--replay", entry.path().string(), "--replay-anyway"});
        // Both are needed: status 0 alone is also what a cut-short replay gives when it is played
        // anyway. EXPECT lets the loop go on, so one run of the test shows which of the replays
        // have changed.
        EXPECT_TRUE(run.exitStatus == 0 && run.err.find("matches the recording") != std::string::npos)
            << run.err
            << "A change of gameplay or of content changes what a replay plays. When the change is meant, "
               "make "
               "the replays again with scripts/make-replays (after make test has built build/test/plovane), "
               "look at what they play now (plovane --headless --replay FILE --events) and commit them.";
    }
    EXPECT_GE(played, 3);
}

}  // namespace
}  // namespace plovane
