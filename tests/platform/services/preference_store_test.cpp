/*
 * Exercises a key-value store of ints and strings kept in a SQLite file, checking both what its
 * getters return and what lies on disk. File-backed tests open the store in a temporary directory
 * of their own, write through it, then either reopen it or read the file through a separate SQLite
 * connection, which sees committed data alone. Other tests use an in-memory store where the file
 * does not matter. Faults are made for real: a killed child process, altered file bytes, a
 * symbolic link, and a second connection holding the write lock. Stores are closed by leaving a
 * scope, so the inner braces decide when a file is ready to be reopened or read.
 */
#include "platform/services/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace plovane {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters in place, so the string must be
        // mutable and is copied to dir_ only after the call.
        std::string pattern = testing::TempDir() + "prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Falls back to an in-memory store when opening fails, because ASSERT macros cannot be used in
    // a function that returns a value. The test is already marked as failed by then and can run on
    // without reading an empty optional.
    PreferenceStore OpenOrFail() {
        std::string error;
        auto store = PreferenceStore::Open(dir_, &error);
        if (!store) ADD_FAILURE() << error;
        return store ? std::move(*store) : PreferenceStore::InMemory();
    }
    // Must match the file name the store itself uses in its data directory; tests plant files here
    // before opening and inspect them afterwards.
    fs::path file() const { return dir_ / "prefs.sqlite3"; }

    /// Runs sql on the store file through a connection of its own; the first column of each row.
    std::vector<std::string> Query(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        std::vector<std::string> rows;
        // SQLite takes a plain C function pointer, so the lambda captures nothing and gets the
        // vector through the void pointer. A NULL column arrives as a null pointer, which a
        // std::string cannot be built from. Returning anything but 0 would abort the query.
        auto collect = [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
            return 0;
        };
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &rows, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }

    fs::path dir_;
};

// Binary mode keeps each byte as it is, which the comparison with a file moved aside depends on. A
// file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in place before a store opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(PreferenceStoreTest, KeepsIntsAndStringsAcrossAReopen) {
    // The explicit length keeps the NUL and the b; built from the literal alone, the string would
    // end after "a".
    const std::string withNul("a\0b", 3);
    {
        PreferenceStore store = OpenOrFail();
        store.SetInt("GameCoin", 120);
        store.SetInt("Low", INT_MIN);
        store.SetInt("High", INT_MAX);
        store.SetInt("CurMap", 3);
        store.SetInt("CurMap", 7);  // the last write wins
        store.SetString("PassLevel", R"({"allMap":[2,5,7],"level":[0,1]})");
        store.SetString("Empty", "");
        store.SetString("Text", "台阶 ✓");
        store.SetString("WithNul", withNul);
        PreferenceStore moved = std::move(store);  // a moved store is the same store
        moved.SetInt("GameCount", 2);
    }
    // Both the moved-from store and its successor have been destroyed by now, so these values can
    // only come from the file.
    PreferenceStore store = OpenOrFail();
    EXPECT_EQ(store.GetInt("GameCoin", 0), 120);
    EXPECT_EQ(store.GetInt("Low", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("High", 0), INT_MAX);
    EXPECT_EQ(store.GetInt("CurMap", 0), 7);
    EXPECT_EQ(store.GetInt("GameCount", 0), 2);
    EXPECT_EQ(store.GetString("PassLevel", ""), R"({"allMap":[2,5,7],"level":[0,1]})");
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Text", ""), "台阶 ✓");
    EXPECT_EQ(store.GetString("WithNul", ""), withNul);
}

TEST_F(PreferenceStoreTest, AbsentKeysAndValuesOfTheOtherTypeReadTheDefault) {
    PreferenceStore store = PreferenceStore::InMemory();
    EXPECT_EQ(store.GetInt("CurLevel", 1), 1);
    EXPECT_EQ(store.GetString("Settings", "{}"), "{}");
    EXPECT_FALSE(store.HasKey("CurLevel"));

    store.SetString("Number", "12");
    store.SetInt("Count", 5);
    // The text "12" is not parsed as a number: a value of the other type counts as absent, so the
    // default -1 comes back.
    EXPECT_EQ(store.GetInt("Number", -1), -1);
    EXPECT_EQ(store.GetString("Count", "none"), "none");

    store.SetInt("Number", 12);  // a write of the other type replaces the value and its type
    EXPECT_EQ(store.GetInt("Number", -1), 12);
    EXPECT_EQ(store.GetString("Number", "none"), "none");

    store.DeleteKey("Count");
    EXPECT_FALSE(store.HasKey("Count"));
    EXPECT_EQ(store.GetInt("Count", 9), 9);
    // Deleting an absent key has no result to check; the call just has to return normally.
    store.DeleteKey("NeverThere");
}

TEST_F(PreferenceStoreTest, KeepsIntegersAsIntegerAndStringsAsTextInAWalDatabase) {
    {
        PreferenceStore store = OpenOrFail();
        store.SetInt("GameCoin", 5);
        store.SetString("Settings", R"({"music":true,"sound":false,"haptic":true})");
        store.SetString("Digits", "5");
    }
    // The value column is declared without a type, so SQLite stores what it is given without
    // converting it. That is why the string "5" stays text here while the int 5 is an integer, and
    // why the getters can tell them apart after a reopen.
    EXPECT_EQ(Query("SELECT key || ':' || typeof(value) FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Digits:text", "GameCoin:integer", "Settings:text"}));
    // WAL mode is recorded in the database file, so a separate connection reports it too.
    EXPECT_EQ(Query("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // SQLite keeps the text of the CREATE statement, so this compares the schema word for word,
    // and even a change of spacing fails here. The damaged-file cases below build their tables
    // from the same definition.
    EXPECT_EQ(Query("SELECT sql FROM sqlite_schema WHERE name = 'prefs'"),
              std::vector<std::string>{
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID"});
}

TEST_F(PreferenceStoreTest, KeepsAWriteAfterTheProcessIsKilled) {
    // No store is open in the parent at this point, which matters because a SQLite connection must
    // not be carried across a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string error;
        auto store = PreferenceStore::Open(dir_, &error);
        // _exit skips the exit handlers and stdio flushing the child inherited from the test
        // process. Status 1 means the store did not open; status 2 would mean the kill did not
        // take effect.
        if (!store) _exit(1);
        store->SetInt("GameCoin", 77);
        store->SetString("PassLevel", R"({"allMap":[],"level":[0]})");
        raise(SIGKILL);  // no destructor, no close, no checkpoint
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    PreferenceStore store = OpenOrFail();
    EXPECT_EQ(store.GetInt("GameCoin", 0), 77);
    EXPECT_EQ(store.GetString("PassLevel", ""), R"({"allMap":[],"level":[0]})");
}

// A store file with one page of saved values, whose second page (the prefs table) is then garbled.
std::string StoreWithGarbledTablePage(const fs::path& dir) {
    {
        std::string error;
        auto store = PreferenceStore::Open(dir, &error);
        for (int i = 0; i < 50; ++i) store->SetInt("Key" + std::to_string(i), i);
    }
    // The store was closed by the brace above, which brings the contents of the write-ahead log
    // into the main file; read earlier, the bytes could lack the saved rows.
    std::string bytes = ReadBytes(dir / "prefs.sqlite3");
    // Overwrites bytes 4096 to 8191, the second page when pages are 4096 bytes, and leaves the
    // header page intact so the file still looks like a database. The pattern is fixed: byte 4096
    // becomes 0x5a and byte 4097 becomes 0x5a ^ 0x07 = 0x5d.
    for (size_t i = 4096; i < bytes.size() && i < 8192; ++i) bytes[i] = char(0x5a ^ (i * 7));
    return bytes;
}

// Builds a database under a scratch name and hands back its bytes, deleting the file so that each
// call starts from an empty database. The connection is closed before reading so the file is
// complete.
std::string SqliteFileWith(const fs::path& dir, const std::string& sql) {
    const fs::path path = dir / "scratch.sqlite3";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Plants each kind of unusable file where the store belongs. Opening must then rename it with its
// bytes unchanged, begin an empty store that works, and print exactly one line naming the new
// path.
TEST_F(PreferenceStoreTest, MovesADamagedFileAsideUntouchedAndStartsAFreshStore) {
    std::string garbage(8192, '\0');
    // Computed rather than random, so each run sees the same bytes. Byte 0 is 0 and byte 1 is 187,
    // so the file does not begin with SQLite's header text.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string laterFormat =
        SqliteFileWith(dir_,
                       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                       "WITHOUT ROWID; INSERT INTO prefs VALUES('Key1', 1)");
    // Copied before the next line patches laterFormat, so each of the two files has a single
    // altered byte in an otherwise valid store.
    std::string readOnlyHeader = laterFormat;
    laterFormat[47] = 5;     // a schema format this SQLite does not know: "unsupported file format"
    readOnlyHeader[18] = 3;  // a write version beyond 2: SQLite opens the file read-only
    // The cases range from files SQLite refuses to ones it reads without complaint but the store
    // cannot use. A TEXT value column, for example, would turn saved ints into text. In the
    // out-of-order case the rows lie as Key3, Key2, Key1, Key0 while the schema promises ascending
    // keys, so lookups could miss rows that are there.
    const std::vector<Case> cases = {
        {"a schema format of a later SQLite", laterFormat},
        {"a header that makes the file read-only", readOnlyHeader},
        {"garbage bytes", garbage},
        {"a short text file", "GameCoin=5\n"},
        {"a long text file", std::string(3000, 'x')},
        {"a garbled table page", StoreWithGarbledTablePage(dir_)},
        {"a table of other columns",
         SqliteFileWith(dir_, "CREATE TABLE prefs(name, data); INSERT INTO prefs VALUES(1,2)")},
        {"a typed value column",
         SqliteFileWith(dir_, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT)")},
        // Rows written under a descending key, then the schema says ascending: the quick check passes it.
        {"keys out of order",
         SqliteFileWith(
             dir_,
             "CREATE TABLE prefs(key TEXT NOT NULL, value NOT NULL, PRIMARY KEY(key DESC)) WITHOUT ROWID;"
             "INSERT INTO prefs VALUES('Key0', 0), ('Key1', 1), ('Key2', 2), ('Key3', 3);"
             "PRAGMA writable_schema=ON;"
             "UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
             "value NOT NULL) WITHOUT ROWID' WHERE name = 'prefs';")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the directory so that files set aside by the previous case, or left by the
        // builders above, are not counted in this one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteBytes(file(), c.bytes);

        // Capturing spans both opens, so the single-line check at the end also proves that the
        // reopen reported nothing.
        testing::internal::CaptureStderr();
        {
            PreferenceStore store = OpenOrFail();
            // Several of the planted files hold a Key1 row, so its absence shows that nothing was
            // carried over from the damaged file.
            EXPECT_FALSE(store.HasKey("Key1"));
            store.SetInt("GameCoin", 3);
        }
        PreferenceStore reopened = OpenOrFail();  // the fresh store is sound: no second report
        EXPECT_EQ(reopened.GetInt("GameCoin", 0), 3);
        const std::string report = testing::internal::GetCapturedStderr();

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 matches only at the start of the name. Log and shared-memory
            // companions are skipped so that the count covers main database files alone.
            if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                aside.push_back(entry.path());
        }
        // Fatal on purpose, since the checks below index the first element.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
        EXPECT_NE(report.find(aside[0].string()), std::string::npos) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    }
}

TEST_F(PreferenceStoreTest, GivesNothingButAReasonWhenNoStoreCanBeMade) {
    WriteBytes(dir_ / "a-file", "not a directory");
    fs::create_directories(dir_ / "blocked" / "prefs.sqlite3");  // a directory where the file belongs
    // The first path lies beneath a regular file, so its directory cannot be created; in the
    // second the directory exists but the database path is taken by another directory. Either way
    // the error must name the data directory.
    for (const fs::path& dataDir : {dir_ / "a-file" / "plovane", dir_ / "blocked"}) {
        SCOPED_TRACE(dataDir.string());
        std::string error;
        EXPECT_FALSE(PreferenceStore::Open(dataDir, &error).has_value());
        EXPECT_NE(error.find(dataDir.string()), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "blocked" / "prefs.sqlite3"));  // nothing was moved aside
}

TEST_F(PreferenceStoreTest, WritesTogetherCommitInOneTransactionOrNotAtAll) {
    PreferenceStore store = OpenOrFail();
    std::vector<std::string> told;
    store.SetCommitListener(
        [&](const std::string& key, const nlohmann::json&) { told.push_back("pref " + key); });
    store.BeginBatch();
    store.SetInt("GameCoin", 0);
    store.SetString("Role_0", R"({"unLuckData":[0,4]})");
    store.AfterWrites([&] { told.push_back("after"); });
    EXPECT_EQ(store.GetInt("GameCoin", -1), 0) << "read back before the commit";
    EXPECT_TRUE(told.empty());
    // The store already reads the new values back, but another connection finds no row, so the
    // batch is still uncommitted.
    EXPECT_TRUE(Query("SELECT value FROM prefs WHERE key = 'Role_0'").empty())
        << "nothing is in the file yet";
    store.EndBatch();
    // Listeners hear of the writes after the commit and in the order they were made, and the
    // AfterWrites callback runs last.
    EXPECT_EQ(told, (std::vector<std::string>{"pref GameCoin", "pref Role_0", "after"}));
    EXPECT_EQ(Query("SELECT value FROM prefs WHERE key = 'GameCoin'"), std::vector<std::string>{"0"});

    // A batch that cannot commit leaves the file as it was and keeps both values in memory.
    told.clear();
    sqlite3* other = nullptr;
    // BEGIN IMMEDIATE takes SQLite's single write lock at once, so the store's commit is refused
    // while reads still work.
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
              SQLITE_OK);  // holds the lock
    testing::internal::CaptureStderr();
    store.BeginBatch();
    store.SetInt("GameCoin", -5000);
    store.SetString("Role_0", R"({"unLuckData":[0,4,7]})");
    store.EndBatch();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.hasUnsaved());
    EXPECT_EQ(store.GetInt("GameCoin", 1), -5000);
    // Frees the lock; until then the later write of GameCount would be refused as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Role_0 still has the value of the first batch, so no half of the refused batch reached the
    // file.
    EXPECT_EQ(Query("SELECT value FROM prefs WHERE key = 'Role_0'"),
              std::vector<std::string>{R"({"unLuckData":[0,4]})"});
    store.SetInt("GameCount", 1);  // the next good write brings both
    EXPECT_FALSE(store.hasUnsaved());
    EXPECT_EQ(Query("SELECT value FROM prefs WHERE key = 'GameCoin'"), std::vector<std::string>{"-5000"});
}

TEST_F(PreferenceStoreTest, ALinkAtTheStoreIsMovedAsideAndItsTargetLeftAlone) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to another file");
        const fs::path target = dir_ / "elsewhere.sqlite3";
        // Clears what the previous pass left, since the second pass needs the target missing and
        // the store path free for a new link.
        fs::remove(target);
        if (!dangling) WriteBytes(target, "");
        fs::remove(file());
        fs::create_symlink(target, file());
        testing::internal::CaptureStderr();
        {
            PreferenceStore store = OpenOrFail();
            store.SetInt("CurLevel", 3);
        }
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(file().string() + " is a symbolic link; not following it"), std::string::npos)
            << report;
        EXPECT_FALSE(fs::is_symlink(file()));
        // Had the link been followed, SQLite would have created the missing target, or written its
        // pages into the empty one and made its size more than 0.
        EXPECT_EQ(fs::exists(target), !dangling);
        if (!dangling) {
            EXPECT_EQ(fs::file_size(target), 0u);
        }
        EXPECT_EQ(Query("SELECT value FROM prefs WHERE key = 'CurLevel'"), std::vector<std::string>{"3"});
    }
}

// Uses the number 12 and the string "12" to show that the JSON value keeps the stored type. Three
// calls give two entries, because a deletion is not announced.
TEST_F(PreferenceStoreTest, TellsTheCommitListenerEachValueAsStored) {
    PreferenceStore store = PreferenceStore::InMemory();
    std::vector<std::pair<std::string, nlohmann::json>> commits;
    store.SetCommitListener(
        [&](const std::string& key, const nlohmann::json& value) { commits.emplace_back(key, value); });
    store.SetInt("GameCoin", 12);
    store.SetString("CurMapName", "12");
    store.DeleteKey("GameCoin");
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].first, "GameCoin");
    EXPECT_TRUE(commits[0].second.is_number_integer());
    EXPECT_EQ(commits[0].second, 12);
    EXPECT_EQ(commits[1].first, "CurMapName");
    EXPECT_TRUE(commits[1].second.is_string());
    EXPECT_EQ(commits[1].second, "12");
}

TEST_F(PreferenceStoreTest, KeepsAFailedWriteInMemoryAndSavesItWithTheNextWriteThatSucceeds) {
    PreferenceStore store = OpenOrFail();
    std::vector<std::string> commits;
    std::vector<std::string> failures;
    store.SetCommitListener([&](const std::string& key, const nlohmann::json&) { commits.push_back(key); });
    store.SetFailureListener([&](const std::string& key, const std::string&) { failures.push_back(key); });
    // Succeeds before the lock is taken, which puts 1 in the file and the first entry in commits
    // for the later checks to compare against.
    store.SetInt("GameCoin", 1);

    sqlite3* other = nullptr;  // another process holding the write lock, as a full disk refuses writes
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::internal::CaptureStderr();
    store.SetInt("GameCoin", 2);
    store.SetInt("GameCoin", 3);
    store.SetString("PassLevel", R"({"allMap":[4],"level":[0]})");
    const std::string report = testing::internal::GetCapturedStderr();
    // Ends the blocking transaction so that the write of CurLevel below can succeed and take the
    // held values with it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_NE(report.find("GameCoin"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(failures, std::vector<std::string>{"GameCoin"}) << "told once, not for every write";
    EXPECT_EQ(commits, std::vector<std::string>{"GameCoin"}) << "a failed write is not announced";
    EXPECT_TRUE(store.hasUnsaved());
    EXPECT_EQ(store.GetInt("GameCoin", 0), 3) << "reads give what was set";
    EXPECT_EQ(Query("SELECT value FROM prefs WHERE key = 'GameCoin'"), std::vector<std::string>{"1"});

    store.SetInt("CurLevel", 5);  // the store works again: everything set is saved
    EXPECT_FALSE(store.hasUnsaved());
    EXPECT_EQ(
        Query("SELECT key || '=' || value FROM prefs ORDER BY key"),
        (std::vector<std::string>{"CurLevel=5", "GameCoin=3", R"(PassLevel={"allMap":[4],"level":[0]})"}));
    // The write that succeeded is announced first, then the values it brought along. GameCoin was
    // set to 2 and then 3 while blocked but appears once for that time, because only its latest
    // value was saved.
    EXPECT_EQ(commits, (std::vector<std::string>{"GameCoin", "CurLevel", "GameCoin", "PassLevel"}));
}

TEST(PreferenceStore, DefaultDataDirFollowsXdgDataHomeElseHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied into strings because setenv may invalidate what getenv returned. The old pointers
    // serve afterwards only as null checks, telling an unset variable from an empty one.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

    setenv("HOME", "/home/ana", 1);
    setenv("XDG_DATA_HOME", "/data/ana", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/data/ana/plovane"));
    // An empty variable counts as unset, so the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/ana/.local/share/plovane"));
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(PreferenceStore::DefaultDataDir(), fs::path("/home/ana/.local/share/plovane"));

    // Puts the environment back for later tests in the same process, removing a variable that was
    // not set before. The checks above are EXPECT rather than ASSERT, so a failure does not skip
    // this step.
    savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace plovane
