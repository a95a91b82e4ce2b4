// The device's preference store: a key-value table in SQLite at DATA_DIR/prefs.sqlite3 (WAL journal,
// synchronous NORMAL). Every write is its own committed transaction, so a process killed right after a
// write loses nothing, and power loss never corrupts the file. Integers are stored as INTEGER and
// strings as TEXT; a read of a key stored as the other type gives the caller's default.
// A damaged file is moved aside (never deleted), reported once on stderr, and a fresh store is used.
// A write that fails (a full disk) keeps its value in memory: reads give it, and the next write that
// succeeds saves it too, so the game plays on and loses nothing once the store works again. A store
// that cannot be written at the start (a full disk, a read-only directory) is read as it stands and
// the game plays on the same way; a write tries to open it again, at most once a second.
// No file of the store is opened through a link: a link at its name, or at a side file's, is moved
// aside like a damaged file.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plovane {

class DataDir;

class PreferenceStore {
  public:
    /// Called after a write has committed, with the value as stored (a JSON number or string).
    using CommitListener = std::function<void(const std::string& key, const nlohmann::json& value)>;
    /// Called when a write fails after the store worked (once until a write succeeds again).
    using FailureListener = std::function<void(const std::string& key, const std::string& reason)>;

    /// Opens (or creates) dataDir/prefs.sqlite3, creating dataDir. A damaged file is renamed to
    /// prefs.sqlite3.damaged-<unix time> and a fresh store is used. Null, with *error set, when no
    /// store can be opened at all (the program then exits with status 4).
    /// syncEveryCommit: synchronous FULL instead of the game's NORMAL (for the benchmark).
    static std::optional<PreferenceStore> Open(const std::filesystem::path& dataDir, std::string* error,
                                               bool syncEveryCommit = false);
    /// A store that lives in memory only (for tests).
    static PreferenceStore InMemory();
    /// $XDG_DATA_HOME/plovane, else $HOME/.local/share/plovane.
    static std::filesystem::path DefaultDataDir();

    PreferenceStore(PreferenceStore&& other) noexcept;
    PreferenceStore& operator=(PreferenceStore&& other) noexcept;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    /// The integer under key; defaultValue when the key is absent or holds no integer of int range.
    int GetInt(const std::string& key, int defaultValue);
    /// Stores value as INTEGER under key in one committed transaction.
    void SetInt(const std::string& key, int value);
    /// The string under key; defaultValue when the key is absent or holds no string.
    std::string GetString(const std::string& key, const std::string& defaultValue);
    /// Stores value as TEXT under key in one committed transaction.
    void SetString(const std::string& key, const std::string& value);
    /// True when key holds a value of any type.
    bool HasKey(const std::string& key);
    /// Removes key (the commit listener is not called).
    void DeleteKey(const std::string& key);
    /// Every record, by key: integers as JSON numbers, strings as JSON strings (values not yet saved
    /// included). Values of any other SQLite type are left out: the game reads them as absent.
    std::map<std::string, nlohmann::json> Records();
    /// Replaces the listener told of every committed write; an empty function removes it.
    void SetCommitListener(CommitListener listener) { listener_ = std::move(listener); }
    /// Replaces the listener told of failed writes; an empty function removes it.
    void SetFailureListener(FailureListener listener) { failureListener_ = std::move(listener); }
    /// The writes made from BeginBatch to the matching EndBatch (batches nest) are committed together
    /// at EndBatch, in one transaction, or not at all (then kept in memory like any failed write);
    /// reads see them at once.
    void BeginBatch();
    void EndBatch();
    /// Runs `call` once the writes made so far have committed or failed: at once outside a batch, else
    /// at the end of the batch (an event line that says a change was saved waits for its commit).
    void AfterWrites(std::function<void()> call);
    /// Called before a store that could not be written tries to open again; false: not now (the data
    /// directory's lock is not held yet).
    void SetAttachCondition(std::function<bool()> condition) { attachCondition_ = std::move(condition); }
    /// True while the store file is open for writing.
    bool attached() const { return db_ != nullptr || path_.empty(); }
    /// True while some value set could not be saved yet.
    bool hasUnsaved() const { return !unsaved_.empty(); }

    /// The database file; empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }

  private:
    using Value = std::variant<int, std::string>;

    PreferenceStore(sqlite3* db, std::filesystem::path path);
    void _prepare();
    /// Opens a store that could not be written before; true when it is open.
    bool _reattach();
    void _set(const std::string& key, const Value& value);
    /// Writes one value in its own transaction; tells the commit listener; true when it committed.
    bool _write(const std::string& key, const Value& value);
    /// Steps the write of one value (no listener told); true when it is done.
    bool _step(const std::string& key, const Value& value);
    void _commitBatch(const std::map<std::string, Value>& batch);
    void _close();
    /// Binds key to the select statement and steps it; true when a row is there to read.
    bool _stepSelect(const std::string& key);
    /// Steps a bound write statement; reports a failure on stderr; true when it committed.
    bool _commit(sqlite3_stmt* statement, const std::string& key);
    /// Reports a failed read or write on stderr, once until the store works again.
    void _reportFailure(const char* what, const std::string& key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;  // value of ?1
    sqlite3_stmt* upsert_ = nullptr;  // ?1 := ?2
    sqlite3_stmt* delete_ = nullptr;  // remove ?1
    std::filesystem::path path_;
    CommitListener listener_;
    FailureListener failureListener_;
    std::map<std::string, Value> unsaved_;   // set, but not yet saved
    bool failing_ = false;                   // a failure was reported and nothing has succeeded since
    std::shared_ptr<DataDir> dir_;           // the data directory (null in memory)
    std::map<std::string, Value> snapshot_;  // the rows of a store that could not be opened for writing
    std::string openFailure_;                // why it could not
    std::function<bool()> attachCondition_;
    std::chrono::steady_clock::time_point lastAttach_{};
    bool triedAttach_ = false;
    bool syncEveryCommit_ = false;
    int batchDepth_ = 0;
    std::map<std::string, Value> batch_;  // set in the open batch
    std::vector<std::function<void()>> afterBatch_;
};

}  // namespace plovane
