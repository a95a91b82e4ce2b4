/*
 * Holds one directory open and works on the files in it by names relative to that descriptor. Open
 * yields the one object that owns the descriptor; moves hand it on and leave -1 behind, which
 * means nothing to close. The calls that take a name pass fd_ to the system, so they keep reaching
 * the same directory even if its path is renamed.
 */
#include "platform/services/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

namespace plovane {

namespace fs = std::filesystem;

std::optional<DataDir> DataDir::Open(const fs::path& path, std::string* error) {
    auto fail = [&](const std::string& what, const std::string& why) {
        if (error) *error = what + " " + path.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return fail("cannot create the data directory", ec.message());
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail("cannot open the data directory", std::strerror(errno));
    // The descriptor is open by now, so a failure to resolve is no error: the absolute path stands
    // in.
    fs::path resolved = fs::canonical(path, ec);
    if (ec) resolved = fs::absolute(path, ec);
    return DataDir(fd, resolved);
}

DataDir::DataDir(DataDir&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

DataDir& DataDir::operator=(DataDir&& other) noexcept {
    if (this != &other) {
        // Without the self-check above, a self-move would close the descriptor it must keep.
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

DataDir::~DataDir() {
    if (fd_ >= 0) close(fd_);
}

bool DataDir::IsLink(const std::string& name) const {
    struct stat info {};
    return fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

int DataDir::OpenFile(const std::string& name, int flags, mode_t mode) const {
    // O_NONBLOCK keeps an open for reading from waiting on a FIFO that has no writer.
    return openat(fd_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
}

std::optional<std::string> DataDir::MoveAside(const std::string& name, const std::string& tag,
                                              std::string* error) const {
    const std::string stem = name + "." + tag + "-" + std::to_string(std::time(nullptr));
    std::string aside = stem;
    struct stat info {};
    // With x.tag-100 taken it tries x.tag-100-2, then x.tag-100-3; not following links makes a
    // dangling link count as taken.
    for (int n = 2; fstatat(fd_, aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0; ++n)
        aside = stem + "-" + std::to_string(n);
    // A rename moves the entry itself: a link is moved as a link, its target untouched.
    if (renameat(fd_, name.c_str(), fd_, aside.c_str()) != 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    return aside;
}

bool DataDir::ReplaceFile(const std::string& name, const std::string& text) const {
    std::random_device entropy;
    std::string fresh;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Two 8-digit hex numbers and the closing null: 17 bytes.
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%08x%08x", entropy(), entropy());
        fresh = name + ".new-" + suffix;
        fd = OpenFile(fresh, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so each round goes on from done.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Closed before the size is judged, so a short write leaks no descriptor, and a failed close
    // counts as a failed write.
    const bool closed = close(fd) == 0;
    const bool written = done == text.size() && closed;
    if (!written || renameat(fd_, fresh.c_str(), fd_, name.c_str()) != 0) {
        unlinkat(fd_, fresh.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace plovane
