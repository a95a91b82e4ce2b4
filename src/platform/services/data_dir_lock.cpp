#include "platform/services/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/services/data_dir.h"

namespace plovane {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLockFile = "plovane.lock";

/// The pid written in the lock file, or "unknown" while its owner has not written it yet.
std::string OwnerOf(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    std::string pid = n > 0 ? std::string(text, size_t(n)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid.empty() ? "unknown" : pid;
}

/// The lock file, opened: for writing where the player may, else for reading (a lock file another
/// user made still locks). A link, a FIFO or any other file that is no regular file is never used:
/// it is removed and a lock file of our own made in its place. -1 with errno when there is none.
int OpenLockFile(const DataDir& dir) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = dir.OpenFile(kLockFile, O_RDWR | O_CREAT);
        if (fd < 0 && errno == EACCES) fd = dir.OpenFile(kLockFile, O_RDONLY);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
        const int reason = fd >= 0 ? EINVAL : errno;
        if (fd >= 0) close(fd);
        if (reason != ELOOP && reason != EINVAL) {
            errno = reason;
            return -1;
        }
        std::fprintf(stderr, "plovane: %s is %s; not using it: replacing it with a lock file of its own\n",
                     dir.PathOf(kLockFile).c_str(), reason == ELOOP ? "a symbolic link" : "no regular file");
        if (unlinkat(dir.fd(), kLockFile, 0) != 0) return -1;
    }
    errno = ELOOP;
    return -1;
}
}  // namespace

std::optional<DataDirLock> DataDirLock::Acquire(const fs::path& dataDir, std::string* error, bool* inUse) {
    if (inUse) *inUse = false;
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::optional<DataDir> dir = DataDir::Open(dataDir, error);
    if (!dir) return std::nullopt;
    const fs::path path = dir->PathOf(kLockFile);
    const int fd = OpenLockFile(*dir);
    if (fd < 0) return fail("cannot make the lock file " + path.string() + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        const std::string owner = OwnerOf(fd);
        close(fd);
        if (reason == EWOULDBLOCK) {
            if (inUse) *inUse = true;
            return fail(dataDir.string() + " is in use by another Plovane (pid " + owner + ")");
        }
        return fail("cannot lock " + path.string() + ": " + std::strerror(reason));
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        // The lock holds without the pid (a lock file the player may only read); a second program
        // then names no owner.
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
