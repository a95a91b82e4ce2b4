/*
 * Takes an exclusive flock on a file in the data directory and keeps its descriptor open for as
 * long as the returned object lives. Acquire makes the directory, opens the file, locks it and
 * only then records its pid, so the text is rewritten only while the lock is held. The descriptor
 * moves with the object, and -1 marks an object that owns nothing.
 */
#include "platform/services/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plovane {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLockFile = "plovane.lock";

/// The pid written in the lock file, or "unknown" while its owner has not written it yet.
std::string OwnerOf(int fd) {
    char text[32] = {};
    // An empty file (0) and a read error (-1) both end as "unknown".
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    std::string pid = n > 0 ? std::string(text, size_t(n)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid.empty() ? "unknown" : pid;
}
}  // namespace

std::optional<DataDirLock> DataDirLock::Acquire(const fs::path& dataDir, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return fail("cannot create the data directory " + dataDir.string() + ": " + ec.message());
    const fs::path path = dataDir / kLockFile;
    // There is no O_TRUNC, since opening comes before locking and a refused program would erase
    // the owner's pid. O_CLOEXEC keeps a program started from this one from inheriting the
    // descriptor and holding the lock on.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot make the lock file " + path.string() + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because pread and close may overwrite errno.
        const int reason = errno;
        const std::string owner = OwnerOf(fd);
        close(fd);
        if (reason == EWOULDBLOCK)
            return fail(dataDir.string() + " is in use by another Plovane (pid " + owner + ")");
        return fail("cannot lock " + path.string() + ": " + std::strerror(reason));
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Truncating first matters when the new pid is shorter: "78" written over "123456" would leave
    // "456" on a second line.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        // The lock holds without the pid; a second program then names no owner.
    }
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace plovane
