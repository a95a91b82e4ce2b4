// The program on a data dir it cannot fully trust or write: links planted at its files, a directory
// it may not write, a lock file of another user; and the signals that end a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/run_program.h"
#include "support/watched_run.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error. Comparing with text that
// is not empty therefore also shows that the file is still there.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A test directory with the settings file and the data dir inside, owned by `user` when given.
struct Playground {
    // `dir` must stay the first member: members are initialised in the order they are declared,
    // and the two paths below are built from it.
    fs::path dir = test::MakeTempDir("hostile-data");
    fs::path data = dir / "data";
    fs::path settings = dir / "settings.json";

    // Both `data` and `settings` must exist before their owner can be changed. `dir` itself stays
    // with the user who runs the test, so the player can plant or remove nothing beside `data`.
    explicit Playground(std::optional<uid_t> user = std::nullopt) {
        fs::create_directories(data);
        std::ofstream(settings) << "{}";
        // Mode 0755: when the program runs as `user`, it has to pass through `dir` to reach its
        // files, whatever mode the directory was made with.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        if (user) {
            // EXPECT and not ASSERT, because a failing ASSERT returns from the function and does
            // not compile in a constructor.
            EXPECT_EQ(chown(data.c_str(), *user, *user), 0);
            EXPECT_EQ(chown(settings.c_str(), *user, *user), 0);
        }
    }
    // A test may leave `data` without write permission, and then a user other than root could not
    // delete the files in it. The owner's rights come back first, so that the removal can succeed.
    ~Playground() {
        fs::permissions(data, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // `more` goes after the common arguments; the tests use it to say when the run ends. The fixed
    // seed gives the runs of a test the same random start.
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args{"--headless", "--autoplay",  "--events",   "--seed",         "3",
                                      "--data-dir", data.string(), "--settings", settings.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST(HostileDataDirProgram, APlantedLockLinkLeavesItsTargetUnchangedAndTheGamePlays) {
    // The two links catch different mistakes: writing through the first would change the player's
    // text, while creating a file through the dangling one would make a target that was not there.
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file of the player's");
        Playground p;
        const fs::path target = p.dir / "players-file";
        if (!dangling) std::ofstream(target) << "precious\n";
        fs::create_symlink(target, p.data / "plovane.lock");
        const auto run = test::RunProgram(p.Args({"--levels", "1"}));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        if (dangling)
            EXPECT_FALSE(fs::exists(target)) << "the link made no file";
        else
            EXPECT_EQ(ReadText(target), "precious\n");
        // is_symlink looks at the name itself and does not follow it, so this holds whether a
        // regular file has taken the link's place or nothing has.
        EXPECT_FALSE(fs::is_symlink(p.data / "plovane.lock"));
        EXPECT_NE(run.err.find((p.data / "plovane.lock").string() + " is a symbolic link"), std::string::npos)
            << run.err;
    }
}

TEST(HostileDataDirProgram, LinksAtTheStoreAndItsSideFilesAreMovedAsideNotWrittenThrough) {
    // SQLite keeps its write-ahead log and shared-memory index beside the database, under the same
    // name with -wal and -shm added. A link at one of these names could lead a write elsewhere
    // just as a link at the store could.
    Playground p;
    const fs::path other = p.dir / "other.sqlite3";
    std::ofstream(other) << "";  // another program's (empty) SQLite file
    std::ofstream(p.dir / "wal-target") << "w";
    // SQLite accepts a file of zero bytes as a new database, so opening the store through this
    // link would work and put tables into `other`. Its size is what gives that away.
    fs::create_symlink(other, p.data / "prefs.sqlite3");
    fs::create_symlink(p.dir / "wal-target", p.data / "prefs.sqlite3-wal");
    fs::create_symlink(p.dir / "shm-nowhere", p.data / "prefs.sqlite3-shm");
    const auto run = test::RunProgram(p.Args({"--levels", "1"}));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(fs::file_size(other), 0u) << "no table was put in it";
    EXPECT_EQ(ReadText(p.dir / "wal-target"), "w");
    EXPECT_FALSE(fs::exists(p.dir / "shm-nowhere"));
    EXPECT_FALSE(fs::is_symlink(p.data / "prefs.sqlite3"));
    EXPECT_EQ(test::StoredPrefs(p.data / "prefs.sqlite3")["CurLevel"], "2") << "a fresh store took the level";
}

TEST(HostileDataDirProgram, AReadOnlyDataDirPlaysTwoLevelsSayingProgressCannotBeSaved) {
    // Permission bits do not stop root. When the tests run as root, the program must run as an
    // ordinary user, or the read-only directory below would test nothing.
    const std::optional<uid_t> user = test::UnprivilegedUserIfRoot();
    Playground p(user);
    // A store from an earlier start, then the directory made read-only for the player.
    test::WatchDef first{.args = p.Args({"--levels", "1"}), .user = user};
    // The first run is made by the same user, so the store belongs to the player. The test needs
    // its saved level 2 to tell playing on from starting afresh.
    ASSERT_EQ(test::RunWatched(first).exitStatus, 0);
    const auto before = test::StoredPrefs(p.data / "prefs.sqlite3");
    ASSERT_EQ(before.at("CurLevel"), "2");
    fs::permissions(p.data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The directory's mode stops new files from being made, but not writes into a file that
    // exists, so the store needs a read-only mode of its own.
    ASSERT_EQ(chmod((p.data / "prefs.sqlite3").c_str(), 0444), 0);

    const auto run = test::RunWatched({.args = p.Args({"--levels", "2"}), .user = user});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto passed = run.Named("level_passed");
    // A level counts as played whether it was passed or failed; what matters is that both levels
    // came to an end without a working store.
    ASSERT_EQ(passed.size() + run.Named("level_failed").size(), 2u) << run.err;
    EXPECT_FALSE(run.Named("save_failed").empty()) << run.err;
    EXPECT_TRUE(run.Named("pref").empty()) << "nothing could be written";
    // It played on from what was stored: the first level it plays is the stored one.
    EXPECT_EQ(run.Named("level_started").at(0)["level"], 2);
    EXPECT_EQ(test::StoredPrefs(p.data / "prefs.sqlite3"), before) << "the store is as it was";
}

TEST(HostileDataDirProgram, AFullDiskAtTheStartPlaysOnAndSavesNothingUntilItCan) {
    Playground p;
    // This run has no limit and leaves a good store behind, so the limited run has progress to
    // read and the comparison at the end has something to protect.
    ASSERT_EQ(test::RunWatched({.args = p.Args({"--levels", "1"})}).exitStatus, 0);
    const auto before = test::StoredPrefs(p.data / "prefs.sqlite3");
    // No byte may be written: the store's shared-memory index cannot even be made.
    const auto run = test::RunWatched({.args = p.Args({"--levels", "2"}), .fileSizeLimit = 0});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.Named("level_passed").size() + run.Named("level_failed").size(), 2u) << run.err;
    EXPECT_FALSE(run.Named("save_failed").empty()) << run.err;
    EXPECT_EQ(run.Named("level_started").at(0)["level"], 2) << "it played on from what was stored";
    EXPECT_EQ(test::StoredPrefs(p.data / "prefs.sqlite3"), before);
}

TEST(HostileDataDirProgram, AStartWithNoByteToSpareSavesEverythingOnceTheDiskHasRoomAgain) {
    Playground p;
    int passed = 0, results = 0;
    bool lifted = false;
    const auto run =
        test::RunWatched({.args = p.Args({"--levels", "3"}),
                          .onEvent =
                              [&](pid_t pid, const nlohmann::json& event) {
                                  if (event["event"] == "level_passed") ++passed;
                                  // A failed level is a result too, but only a pass raises
                                  // `passed`, from which the expected level is worked out below.
                                  if (event["event"] != "level_passed" && event["event"] != "level_failed")
                                      return true;
                                  // The limit goes after the first result, while the program is
                                  // still running, so that result falls in the time when nothing
                                  // could be saved. Returning true lets the run go on.
                                  if (++results == 1) {  // room on the disk again
                                      const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                                      lifted = prlimit(pid, RLIMIT_FSIZE, &none, nullptr) == 0;
                                  }
                                  return true;
                              },
                          .fileSizeLimit = 0});
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_TRUE(lifted);
    EXPECT_FALSE(run.Named("save_failed").empty());
    auto stored = test::StoredPrefs(p.data / "prefs.sqlite3");
    // A fresh game starts at level 1 and each pass adds one: three passes give "4", two passes and
    // a failure give "3".
    EXPECT_EQ(stored["CurLevel"], std::to_string(1 + passed))
        << "the level passed while nothing could be saved";
    // A key can be written several times in a run. Later events overwrite earlier ones in the map,
    // so the store is compared with the last value reported. Strings are taken as they are, since
    // dump() would put quotes around them.
    std::map<std::string, nlohmann::json> last;
    for (const nlohmann::json& e : run.Named("pref")) last[e["key"]] = e["value"];
    for (const auto& [key, value] : last)
        EXPECT_EQ(stored[key], value.is_string() ? value.get<std::string>() : value.dump()) << key;
}

TEST(HostileDataDirProgram, ALockFileOfAnotherUserStillLocksAndTheStoreIsWritten) {
    const std::optional<uid_t> user = test::UnprivilegedUserIfRoot();
    if (!user) GTEST_SKIP() << "needs root to give the lock file to another user";
    Playground p(user);
    std::ofstream(p.data / "plovane.lock") << "1\n";  // root's, 0644: the player may only read it
    // The umask may have given the new file a tighter mode; the case needs a lock file that the
    // player can read but not write.
    ASSERT_EQ(chmod((p.data / "plovane.lock").c_str(), 0644), 0);
    const auto run = test::RunWatched({.args = p.Args({"--levels", "1"}), .user = user});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.Named("save_failed").empty()) << run.err;
    EXPECT_EQ(test::StoredPrefs(p.data / "prefs.sqlite3")["CurLevel"], "2");
}

TEST(HostileDataDirProgram, EachStopSignalEndsTheRunWithTheExitLineAndStatusZero) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
        SCOPED_TRACE(name);
        // A new data dir for each signal keeps the GameCount of "1" below true for this one start.
        Playground p;
        bool sent = false;
        const auto run = test::RunWatched(
            {.args = p.Args({"--seconds", "600"}), .onEvent = [&](pid_t pid, const nlohmann::json& event) {
                 // Waiting for a level makes the signal arrive in the middle of play, and `sent`
                 // keeps a later level from sending a second one. The 600 seconds are far off, so
                 // the time limit does not end the run first.
                 if (!sent && event["event"] == "level_started") {
                     sent = true;
                     kill(pid, signal);
                 }
                 return true;
             }});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.back()["event"], "exit");
        EXPECT_EQ(run.events.back()["reason"], "signal");
        EXPECT_EQ(run.events.back()["signal"], name);
        EXPECT_EQ(test::StoredPrefs(p.data / "prefs.sqlite3")["GameCount"], "1")
            << "the store was closed whole";
    }
}

}  // namespace
}  // namespace plovane
