// DataDir: the directory of the save store, the lock and the content-check record, held open. Every
// file the game makes there is opened relative to that descriptor and never through a symbolic link as
// its last part: another user who can write the directory cannot make the game write a file of the
// player's by planting a link under one of these names. The directory itself may be a link (the
// player's choice): it is resolved once, when it is opened.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace plovane {

class DataDir {
  public:
    /// Opens `path`, creating it when missing. Null, with *error naming it, when it cannot be.
    static std::optional<DataDir> Open(const std::filesystem::path& path, std::string* error);

    DataDir(DataDir&& other) noexcept;
    DataDir& operator=(DataDir&& other) noexcept;
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    ~DataDir();

    int fd() const { return fd_; }
    /// The directory with every link in it resolved (SQLite is given paths without links).
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path PathOf(const std::string& name) const { return path_ / name; }

    /// True when `name` is a symbolic link.
    bool IsLink(const std::string& name) const;
    /// Opens `name` with `flags` and O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK: -1 with errno set (ELOOP for a
    /// link) when it cannot be opened.
    int OpenFile(const std::string& name, int flags, mode_t mode = 0644) const;
    /// Renames `name` to "<name>.<tag>-<unix time>" (with "-2", "-3", … when that is taken), never over
    /// another file. The new name, or nullopt with *error set.
    std::optional<std::string> MoveAside(const std::string& name, const std::string& tag,
                                         std::string* error) const;
    /// Writes `text` to a new file of a random name (created exclusively) and renames it over `name`, so
    /// that a reader sees the old or the new whole file; a link at `name` is replaced, not followed.
    bool ReplaceFile(const std::string& name, const std::string& text) const;

  private:
    DataDir(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace plovane
