/*
 * Checks that a data directory has one holder at a time and that a refused caller is told the
 * holder's pid. The lock must end with its holder, whether the object is destroyed or the whole
 * process is killed. The second case uses a forked child, with a pipe telling the parent when the
 * lock is held.
 */
#include "platform/services/data_dir_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/run_program.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

TEST(DataDirLock, ASecondHolderIsRefusedWithThePidOfTheFirst) {
    // The test does not create this inner folder, so Acquire has to cope with a missing directory.
    const fs::path dir = test::MakeTempDir("lock") / "data";
    std::string error;
    auto first = DataDirLock::Acquire(dir, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(DataDirLock::Acquire(dir, &error));
    EXPECT_EQ(error, dir.string() + " is in use by another Plovane (pid " + std::to_string(getpid()) + ")");
    first.reset();
    EXPECT_TRUE(DataDirLock::Acquire(dir, &error)) << "released with its holder: " << error;
    fs::remove_all(dir.parent_path());
}

TEST(DataDirLock, ALockLeftByAKilledProgramDoesNotBlock) {
    const fs::path dir = test::MakeTempDir("lock-killed");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        auto held = DataDirLock::Acquire(dir, nullptr);
        char byte = held ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        // The child stays here holding the lock until it is killed, and so never returns into the
        // test runner.
        for (;;) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    std::string error;
    EXPECT_FALSE(DataDirLock::Acquire(dir, &error));
    EXPECT_NE(error.find("(pid " + std::to_string(child) + ")"), std::string::npos) << error;
    kill(child, SIGKILL);
    // Waits until the child is really gone; kill alone returns earlier, and the retry could still
    // meet its lock.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(fs::exists(dir / "plovane.lock")) << "the file stays behind";
    EXPECT_TRUE(DataDirLock::Acquire(dir, &error)) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plovane
