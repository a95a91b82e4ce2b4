// DataDirLock: one program per data directory. The lock is an advisory lock (flock) on
// DATA_DIR/plovane.lock, which holds the pid of its owner; the system drops it when the owner ends,
// however it ends, so a lock file left by a killed program never blocks the next one. The lock file is
// never a link or a special file (one planted there is replaced), and one the player may only read
// still locks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plovane {

class DataDirLock {
  public:
    /// Locks `dataDir` (created when missing). Null, with *error set, when another program holds it
    /// ("… is in use by another Plovane (pid N)", and *inUse set) or no lock file can be made there (a
    /// read-only directory: the game may still play, and lock once it can).
    static std::optional<DataDirLock> Acquire(const std::filesystem::path& dataDir, std::string* error,
                                              bool* inUse = nullptr);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

  private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace plovane
