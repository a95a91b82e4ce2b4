// ReadBoundedFile: the one way a file the player or another program could have put there is read.
// The file is opened without blocking (a FIFO never hangs the start) and checked on the open
// descriptor, so that what is checked is what is read: it must be a regular file of at most maxBytes.
// A directory, a device, a FIFO or a socket, or a file too large, is refused with a reason that says
// what it is, before a byte is read.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace plovane {

constexpr size_t kMebibyte = size_t(1) << 20;

struct BoundedRead {
    size_t maxBytes = kMebibyte;
    int dirFd = AT_FDCWD;     // a relative path is taken from this directory
    bool followLinks = true;  // false: a link as the last part of the path is refused
};

enum class BoundedReadResult { kRead, kMissing, kRefused };

/// Reads the whole file at `path` into *text. kMissing when there is no file there (*reason says so
/// too); kRefused, with *reason ("is a directory", "is a FIFO, not a regular file", "is larger than
/// 1 MiB", "is a symbolic link", "cannot be read (<the system's words>)"), when it cannot or may not be read.
BoundedReadResult ReadBoundedFile(const std::filesystem::path& path, const BoundedRead& how,
                                  std::string* text, std::string* reason);

/// "1 MiB", "16 MiB", or a count of bytes.
std::string SizeInWords(size_t bytes);

}  // namespace plovane
