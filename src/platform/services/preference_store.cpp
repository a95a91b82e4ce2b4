#include "platform/services/preference_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/services/data_dir.h"

namespace plovane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};
constexpr int kBusyTimeoutMs = 250;                // another process holding the write lock
constexpr std::chrono::seconds kReattachEvery{1};  // how often a store that cannot write tries again

// The statements of the store. The table is created exactly so; the value column has no declared type,
// so SQLite keeps each value as the type it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
// A commit in WAL mode with synchronous NORMAL is not synced to the disk at once (the log is, at each
// checkpoint): a power cut can lose the last writes, never the store. FULL syncs every commit, at a cost
// measured in bench/store_bench.cpp.
constexpr const char* kSynchronousNormal = "PRAGMA synchronous=NORMAL";
constexpr const char* kSynchronousFull = "PRAGMA synchronous=FULL";
constexpr const char* kColumns =
    "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid";

// Resets a statement and its bindings when a read or write is done with it.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        if (!statement) return;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              size_t(sqlite3_column_bytes(statement, column)))
                : std::string();
}

/// Runs one statement to its end; the first column of its first row goes to *firstValue.
int Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstValue) *firstValue = ColumnText(statement, 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

/// True when there is no prefs table yet or it has our two columns: key TEXT PRIMARY KEY NOT NULL and
/// an untyped value NOT NULL (a typed one would convert what is stored).
bool HasStoreShape(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kColumns, -1, &statement, nullptr) != SQLITE_OK) return false;
    int rows = 0;
    bool good = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string name = ColumnText(statement, 0), type = ColumnText(statement, 1);
        const bool notNull = sqlite3_column_int(statement, 2) != 0;
        const bool primaryKey = sqlite3_column_int(statement, 3) != 0;
        if (rows == 0)
            good = good && name == "key" && strcasecmp(type.c_str(), "TEXT") == 0 && notNull && primaryKey;
        if (rows == 1) good = good && name == "value" && type.empty() && notNull && !primaryKey;
        ++rows;
    }
    sqlite3_finalize(statement);
    return good && (rows == 0 || rows == 2);
}

struct Opened {
    sqlite3* db = nullptr;
    bool damaged = false;  // the file is there but is no usable store: move it aside
    std::string message;
};

/// Opens and checks a store file without writing to it until it is known to be sound, so that a
/// damaged file is moved aside with its bytes as they were. The file is never opened through a link.
Opened OpenDatabase(const std::string& file, bool syncEveryCommit) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    auto fail = [&](bool damaged, std::string message) {
        if (message.empty()) message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return Opened{nullptr, damaged, std::move(message)};
    };
    // Once the file is open, a failure that does not come from the system (no disk, no space, no
    // permission, another process) is a file that is no usable store: "unsupported file format", a
    // malformed schema, corruption. A link where the file belongs is moved aside like a damaged file.
    auto isDamage = [&](int code) {
        if (code == SQLITE_CANTOPEN_SYMLINK ||
            (db && sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK))
            return true;
        switch (code & 0xff) {
            case SQLITE_CANTOPEN:
            case SQLITE_IOERR:
            case SQLITE_FULL:
            case SQLITE_PERM:
            case SQLITE_READONLY:
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_NOMEM:
            case SQLITE_INTERRUPT:
            case SQLITE_AUTH:
                return false;
            default:
                return true;
        }
    };
    if (rc != SQLITE_OK) return fail(isDamage(db ? sqlite3_extended_errcode(db) : rc), "");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    // The full check (the store is small): keys out of order pass the quick one, and a write would
    // then put a second row under the same key.
    if ((rc = Run(db, "PRAGMA integrity_check", &check)) != SQLITE_OK) return fail(isDamage(rc), "");
    if (check != "ok") {
        for (char& c : check) c = c == '\n' ? ' ' : c;  // the report is one line
        return fail(true, "integrity check: " + check);
    }
    if (!HasStoreShape(db)) return fail(true, "the prefs table has another shape");
    // Read-only although the system lets us write: the file's own header says so (a write version
    // beyond what this SQLite writes), which would hold on every start.
    if (sqlite3_db_readonly(db, "main") == 1) {
        const bool systemAllowsWrites = access(file.c_str(), W_OK) == 0;
        return fail(systemAllowsWrites,
                    systemAllowsWrites ? "the file's header makes it read-only" : "the file is read-only");
    }
    // A file system without shared memory keeps the rollback journal, which is crash-safe too.
    if ((rc = Run(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(isDamage(rc), "");
    if ((rc = Run(db, syncEveryCommit ? kSynchronousFull : kSynchronousNormal)) != SQLITE_OK)
        return fail(isDamage(rc), "");
    if ((rc = Run(db, kCreateTable)) != SQLITE_OK) return fail(isDamage(rc), "");
    return Opened{db, false, {}};
}

/// Every row of the store at `file`, read without writing anything (for a store that cannot be
/// written now): read-only, else as an immutable file (what the write-ahead log holds is then not
/// seen). Empty when there is no such file; nullopt when it cannot be read at all.
std::optional<std::map<std::string, std::variant<int, std::string>>> ReadAll(const std::string& file) {
    std::map<std::string, std::variant<int, std::string>> rows;
    if (access(file.c_str(), F_OK) != 0) return rows;
    for (const char* mode : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = "file:" + file + "?" + mode;
        bool read = false;
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK) {
            // An empty file (made by an open that could write no further) or one without the table
            // holds no values.
            std::string table = "none";
            if (Run(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &table) == SQLITE_OK &&
                table == "0") {
                sqlite3_close(db);
                return rows;
            }
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr) ==
                SQLITE_OK) {
                int rc;
                while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                    const std::string key = ColumnText(statement, 0);
                    const int type = sqlite3_column_type(statement, 1);
                    const sqlite3_int64 number = sqlite3_column_int64(statement, 1);
                    if (type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
                        number <= std::numeric_limits<int>::max())
                        rows[key] = int(number);
                    else if (type == SQLITE_TEXT)
                        rows[key] = ColumnText(statement, 1);
                }
                read = rc == SQLITE_DONE;
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        if (read) return rows;
        rows.clear();
    }
    return std::nullopt;
}

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

}  // namespace

namespace {

/// Moves a link at the store's name or at one of its side files' names aside, as a damaged store is:
/// SQLite would write through it. Says so in one line.
bool MoveLinksAside(const DataDir& dir, std::string* error) {
    std::vector<std::string> names{kFileName};
    for (const char* side : kSideFiles) names.push_back(std::string(kFileName) + side);
    for (const std::string& name : names) {
        if (!dir.IsLink(name)) continue;
        std::optional<std::string> aside = dir.MoveAside(name, "damaged", error);
        if (!aside) return false;
        std::fprintf(stderr, "plovane: %s is a symbolic link; not following it: moved it to %s\n",
                     dir.PathOf(name).c_str(), dir.PathOf(*aside).c_str());
    }
    return true;
}

/// Renames the store (and its side files, so the fresh store does not replay them) to
/// prefs.sqlite3.damaged-<unix time>; the new path.
std::optional<fs::path> MoveStoreAside(const DataDir& dir, std::string* error) {
    std::optional<std::string> aside = dir.MoveAside(kFileName, "damaged", error);
    if (!aside) return std::nullopt;
    for (const char* side : kSideFiles) {
        const std::string from = std::string(kFileName) + side, to = *aside + side;
        renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str());  // absent: nothing to move
    }
    return dir.PathOf(*aside);
}

}  // namespace

std::optional<PreferenceStore> PreferenceStore::Open(const fs::path& dataDir, std::string* error,
                                                     bool syncEveryCommit) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::optional<DataDir> dir = DataDir::Open(dataDir, error);
    if (!dir) return std::nullopt;
    std::string why;
    if (!MoveLinksAside(*dir, &why))
        return fail("cannot move a link in " + dir->path().string() + " aside: " + why);

    const fs::path file = dir->PathOf(kFileName);
    Opened opened = OpenDatabase(file.string(), syncEveryCommit);
    if (!opened.db && opened.damaged) {
        const std::optional<fs::path> aside = MoveStoreAside(*dir, &why);
        if (!aside) return fail("cannot move the damaged save store " + file.string() + " aside: " + why);
        std::fprintf(stderr,
                     "plovane: the save store %s was damaged (%s); moved it to %s and started a fresh one\n",
                     file.c_str(), opened.message.c_str(), aside->c_str());
        opened = OpenDatabase(file.string(), syncEveryCommit);
    }
    if (!opened.db) {
        // A store that cannot be written now (a full disk, a read-only directory): the game plays on
        // what it holds, keeps every write in memory and saves once the store opens.
        auto rows = ReadAll(file.string());
        if (!rows) return fail("cannot open the save store " + file.string() + ": " + opened.message);
        std::fprintf(stderr, "plovane: cannot write the save store %s (%s); playing on, saving once it can\n",
                     file.c_str(), opened.message.c_str());
        PreferenceStore store(nullptr, file);
        store.dir_ = std::make_shared<DataDir>(std::move(*dir));
        store.snapshot_ = std::move(*rows);
        store.openFailure_ = opened.message;
        store.syncEveryCommit_ = syncEveryCommit;
        return std::optional<PreferenceStore>(std::move(store));
    }

    PreferenceStore store(opened.db, file);
    store.dir_ = std::make_shared<DataDir>(std::move(*dir));
    store.syncEveryCommit_ = syncEveryCommit;
    if (!store.select_ || !store.upsert_ || !store.delete_)
        return fail("cannot use the save store " + file.string() + ": " + sqlite3_errmsg(store.db_));
    return std::optional<PreferenceStore>(std::move(store));
}

bool PreferenceStore::_reattach() {
    if (db_ || path_.empty()) return db_ != nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (triedAttach_ && now - lastAttach_ < kReattachEvery) return false;
    triedAttach_ = true;
    lastAttach_ = now;
    if (attachCondition_ && !attachCondition_()) return false;
    std::string ignored;
    if (dir_ && !MoveLinksAside(*dir_, &ignored)) return false;
    Opened opened = OpenDatabase(path_.string(), syncEveryCommit_);
    if (!opened.db) return false;
    db_ = opened.db;
    _prepare();
    if (!select_ || !upsert_ || !delete_) {
        _close();
        return false;
    }
    // Only what was set since is written: the rows read before are in the file already.
    snapshot_.clear();
    std::fprintf(stderr, "plovane: the save store %s can be written again\n", path_.c_str());
    return true;
}

PreferenceStore PreferenceStore::InMemory() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Run(db, kCreateTable);
    return PreferenceStore(db, {});
}

fs::path PreferenceStore::DefaultDataDir() {
    // XDG asks that a relative XDG_DATA_HOME be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "plovane";
    return HomeDirectory() / ".local" / "share" / "plovane";
}

PreferenceStore::PreferenceStore(sqlite3* db, fs::path path) : db_(db), path_(std::move(path)) {
    if (db_) _prepare();
}

void PreferenceStore::_prepare() {
    sqlite3_prepare_v2(db_, kSelect, -1, &select_, nullptr);
    sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, kDelete, -1, &delete_, nullptr);
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      select_(std::exchange(other.select_, nullptr)),
      upsert_(std::exchange(other.upsert_, nullptr)),
      delete_(std::exchange(other.delete_, nullptr)),
      path_(std::move(other.path_)),
      listener_(std::move(other.listener_)),
      failureListener_(std::move(other.failureListener_)),
      unsaved_(std::move(other.unsaved_)),
      failing_(other.failing_),
      dir_(std::move(other.dir_)),
      snapshot_(std::move(other.snapshot_)),
      openFailure_(std::move(other.openFailure_)),
      attachCondition_(std::move(other.attachCondition_)),
      lastAttach_(other.lastAttach_),
      triedAttach_(other.triedAttach_),
      syncEveryCommit_(other.syncEveryCommit_),
      batchDepth_(other.batchDepth_),
      batch_(std::move(other.batch_)),
      afterBatch_(std::move(other.afterBatch_)) {}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
    if (this != &other) {
        _close();
        db_ = std::exchange(other.db_, nullptr);
        select_ = std::exchange(other.select_, nullptr);
        upsert_ = std::exchange(other.upsert_, nullptr);
        delete_ = std::exchange(other.delete_, nullptr);
        path_ = std::move(other.path_);
        listener_ = std::move(other.listener_);
        failureListener_ = std::move(other.failureListener_);
        unsaved_ = std::move(other.unsaved_);
        failing_ = other.failing_;
        dir_ = std::move(other.dir_);
        snapshot_ = std::move(other.snapshot_);
        openFailure_ = std::move(other.openFailure_);
        attachCondition_ = std::move(other.attachCondition_);
        lastAttach_ = other.lastAttach_;
        triedAttach_ = other.triedAttach_;
        syncEveryCommit_ = other.syncEveryCommit_;
        batchDepth_ = other.batchDepth_;
        batch_ = std::move(other.batch_);
        afterBatch_ = std::move(other.afterBatch_);
    }
    return *this;
}

PreferenceStore::~PreferenceStore() {
    _close();
}

void PreferenceStore::_close() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
    if (auto it = batch_.find(key); it != batch_.end())
        return std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : defaultValue;
    if (auto it = unsaved_.find(key); it != unsaved_.end())
        return std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : defaultValue;
    if (!db_) {
        auto it = snapshot_.find(key);
        return it != snapshot_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second)
                                                                                : defaultValue;
    }
    ResetOnExit reset{select_};
    if (!_stepSelect(key) || sqlite3_column_type(select_, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(select_, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    _set(key, Value(value));
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
    if (auto it = batch_.find(key); it != batch_.end())
        return std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                               : defaultValue;
    if (auto it = unsaved_.find(key); it != unsaved_.end())
        return std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                               : defaultValue;
    if (!db_) {
        auto it = snapshot_.find(key);
        return it != snapshot_.end() && std::holds_alternative<std::string>(it->second)
                   ? std::get<std::string>(it->second)
                   : defaultValue;
    }
    ResetOnExit reset{select_};
    if (!_stepSelect(key) || sqlite3_column_type(select_, 0) != SQLITE_TEXT) return defaultValue;
    return ColumnText(select_, 0);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    _set(key, Value(value));
}

void PreferenceStore::_set(const std::string& key, const Value& value) {
    if (batchDepth_ > 0) {
        batch_[key] = value;
        return;
    }
    unsaved_.erase(key);
    _reattach();
    if (!_write(key, value)) {
        unsaved_[key] = value;  // read back from memory, saved with the next write that succeeds
        return;
    }
    // The store works again: what could not be saved before is saved now, in key order.
    while (!unsaved_.empty()) {
        auto first = unsaved_.begin();
        if (!_write(first->first, first->second)) return;
        unsaved_.erase(first);
    }
}

bool PreferenceStore::_write(const std::string& key, const Value& value) {
    if (!_step(key, value)) return false;
    if (listener_) std::visit([&](const auto& stored) { listener_(key, nlohmann::json(stored)); }, value);
    return true;
}

bool PreferenceStore::_step(const std::string& key, const Value& value) {
    if (!db_) {
        _reportFailure("save", key);
        return false;
    }
    ResetOnExit reset{upsert_};
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int64(upsert_, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, text.data(), int(text.size()), SQLITE_STATIC);
    }
    return _commit(upsert_, key);
}

void PreferenceStore::BeginBatch() {
    ++batchDepth_;
}

void PreferenceStore::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::map<std::string, Value> batch = std::move(batch_);
    batch_.clear();
    if (!batch.empty()) _commitBatch(batch);
    std::vector<std::function<void()>> after = std::move(afterBatch_);
    afterBatch_.clear();
    for (auto& call : after) call();
}

void PreferenceStore::AfterWrites(std::function<void()> call) {
    if (batchDepth_ > 0)
        afterBatch_.push_back(std::move(call));
    else
        call();
}

void PreferenceStore::_commitBatch(const std::map<std::string, Value>& batch) {
    // What could not be saved before goes in the same transaction, under the batch's newer values.
    std::map<std::string, Value> all = unsaved_;
    for (auto& [key, value] : batch) all[key] = value;
    _reattach();
    const std::string& first = batch.begin()->first;
    bool committed = db_ && Run(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
    if (!committed) _reportFailure("save", first);
    for (auto it = all.begin(); committed && it != all.end(); ++it) committed = _step(it->first, it->second);
    if (committed && Run(db_, "COMMIT") != SQLITE_OK) {
        committed = false;
        _reportFailure("save", first);
    }
    if (!committed) {
        if (db_ && !sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK");
        unsaved_ = std::move(all);  // read back from memory, saved with the next write that succeeds
        return;
    }
    failing_ = false;
    unsaved_.clear();
    if (!listener_) return;
    for (const auto& entry : all)  // (clang 14 lets no lambda use a structured binding)
        std::visit([&](const auto& stored) { listener_(entry.first, nlohmann::json(stored)); }, entry.second);
}

bool PreferenceStore::HasKey(const std::string& key) {
    if (unsaved_.count(key) || batch_.count(key)) return true;
    if (!db_) return snapshot_.count(key) > 0;
    ResetOnExit reset{select_};
    return _stepSelect(key);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    unsaved_.erase(key);
    snapshot_.erase(key);
    if (!db_) return;
    ResetOnExit reset{delete_};
    sqlite3_bind_text(delete_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    _commit(delete_, key);
}

std::map<std::string, nlohmann::json> PreferenceStore::Records() {
    std::map<std::string, nlohmann::json> records;
    sqlite3_stmt* statement = nullptr;
    if (db_ &&
        sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const std::string key = ColumnText(statement, 0);
            if (sqlite3_column_type(statement, 1) == SQLITE_INTEGER)
                records[key] = sqlite3_column_int64(statement, 1);
            else if (sqlite3_column_type(statement, 1) == SQLITE_TEXT)
                records[key] = ColumnText(statement, 1);
        }
    }
    sqlite3_finalize(statement);
    for (const auto& [key, value] : unsaved_)
        std::visit([&, &k = key](const auto& v) { records[k] = v; }, value);
    return records;
}

bool PreferenceStore::_stepSelect(const std::string& key) {
    sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        failing_ = false;
        return rc == SQLITE_ROW;
    }
    _reportFailure("read", key);
    return false;
}

bool PreferenceStore::_commit(sqlite3_stmt* statement, const std::string& key) {
    // Outside an explicit transaction SQLite commits each statement on its own.
    if (sqlite3_step(statement) != SQLITE_DONE) {
        _reportFailure("save", key);
        return false;
    }
    failing_ = false;
    return true;
}

void PreferenceStore::_reportFailure(const char* what, const std::string& key) {
    if (failing_) return;
    failing_ = true;
    const std::string reason = db_                    ? sqlite3_errmsg(db_)
                               : openFailure_.empty() ? "the store is closed"
                                                      : openFailure_;
    std::fprintf(stderr, "plovane: could not %s '%s' in the save store %s: %s\n", what, key.c_str(),
                 path_.empty() ? ":memory:" : path_.c_str(), reason.c_str());
    if (std::string(what) == "save" && failureListener_) failureListener_(key, reason);
}

}  // namespace plovane
