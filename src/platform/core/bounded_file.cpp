/*
 * Reads a whole file into memory under a size limit, or says in words why not. The file is opened
 * first, then its kind and size are checked on the descriptor, and then it is read in a loop that
 * does not rely on that size staying true. Each failure leaves through one helper that sets the
 * reason, and the caller's text changes only on success.
 */
#include "platform/core/bounded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plovane {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISLNK(mode)) return "is a symbolic link";
    return "is not a regular file";
}

// Takes the error as a value because later calls may overwrite errno.
std::string SystemWords(int error) {
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

struct CloseOnExit {
    int fd;
    ~CloseOnExit() { close(fd); }
};

}  // namespace

// Whole mebibytes only: 1048576 gives "1 MiB", 1572864 gives "1572864 bytes".
std::string SizeInWords(size_t bytes) {
    if (bytes >= kMebibyte && bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

BoundedReadResult ReadBoundedFile(const std::filesystem::path& path, const BoundedRead& how,
                                  std::string* text, std::string* reason) {
    auto refuse = [&](std::string why, BoundedReadResult result = BoundedReadResult::kRefused) {
        if (reason) *reason = std::move(why);
        return result;
    };
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (how.followLinks ? 0 : O_NOFOLLOW);
    const int fd = openat(how.dirFd, path.c_str(), flags);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return refuse("does not exist", BoundedReadResult::kMissing);
        if (error == ELOOP && !how.followLinks) return refuse(KindOf(S_IFLNK));
        return refuse(SystemWords(error));
    }
    CloseOnExit closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) return refuse(SystemWords(errno));
    if (!S_ISREG(info.st_mode)) return refuse(KindOf(info.st_mode));
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    // Exactly maxBytes passes.
    if (info.st_size < 0 || size_t(info.st_size) > how.maxBytes)
        return refuse("is larger than " + SizeInWords(how.maxBytes));
    // Read to the end, never past the bound: a file that grows while it is read is refused too.
    std::string read(size_t(info.st_size), '\0');
    size_t done = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of 0 bytes would look like
        // the end. A 100-byte file fills 100, grows to 4196, then reads 0 and stops.
        if (done == read.size()) {
            if (read.size() > how.maxBytes) return refuse("is larger than " + SizeInWords(how.maxBytes));
            read.resize(read.size() + 4096);
        }
        const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(SystemWords(errno));
        if (n == 0) break;
        done += size_t(n);
    }
    // The last growth may reach past the limit, so the bytes actually read are checked too.
    if (done > how.maxBytes) return refuse("is larger than " + SizeInWords(how.maxBytes));
    read.resize(done);
    if (text) *text = std::move(read);
    return BoundedReadResult::kRead;
}

}  // namespace plovane
