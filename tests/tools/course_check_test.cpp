// plovane_course_check as scripts/make-courses uses it: one answer a segment line, and the check of
// written course files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace plovane {
namespace {

struct ShellRun {
    // Exit code of the command. It stays -1 when popen fails and becomes -1 when the shell does
    // not exit normally, so neither case can pass for a 0 or a 1.
    int status = -1;
    std::string out;
};

/// Runs a shell command, collecting its standard output.
ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A pipeline reports the status of its last program, so the 0 here is the checker's own: with
// --pieces a faulty segment is answered in the output and does not change the status.
TEST(CourseCheck, AnswersEachSegmentLineWithItsPiecesToPassOrItsFault) {
    ShellRun run =
        Shell(R"(printf '%s\n' '{"wall": {"height": 1.5}}' '{"spinner": {"length": 2, "height": 0.8}}' )"
              R"('{"wal": 1}' '{"gap": 3}' | )" +
              std::string(PLOVANE_COURSE_CHECK) + " --pieces");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "6\n11\nerror: stdin: /wal: unknown segment 'wal' (known: floor, wall, gap, stairs, coins, "
              "gift, tip, "
              "jumpPad, obstacle, spinner, slider, corner, finish, victoryRun)\n14\n")
        << "a fault answers its own line, and the answers go on";
}

TEST(CourseCheck, FailsOnAWrittenCourseWhosePickupsDoNotPayForAHazard) {
    const std::filesystem::path dir = test::MakeTempDir("course-check");
    // Writes a course with the given number of stairs and returns its path. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before the
    // checker opens it.
    auto write =
        [&](const char* name, int stairs) {
            std::ofstream(dir / name)
                << R"({"course": {"segments": [{"stairs": )" << stairs
                << R"(}, {"floor": 8}, {"wall": {"height": 1.5}}, {"floor": 6}, {"finish": {}},
                                         {"victoryRun": {}}]}})";
            return (dir / name).string();
        };
    // The 1.5 wall takes 6 pieces, as in the test above; two stairs bring 4 and fall short, three
    // bring enough.
    const std::string paid = write("Paid.json", 3), unpaid = write("Unpaid.json", 2);
    ShellRun good = Shell(std::string(PLOVANE_COURSE_CHECK) + " " + paid);
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_EQ(good.out, "");
    // The paid file goes in again to show that it adds no line of its own. The wall is segment 2
    // because indices count from 0 at the stairs.
    ShellRun bad = Shell(std::string(PLOVANE_COURSE_CHECK) + " " + paid + " " + unpaid);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out,
              unpaid + ": /course/segments/2: a wall needs 6 pieces, the pickups before it leave 4\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plovane
