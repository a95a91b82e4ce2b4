/*
 * Reads a module's ELF header and program header table with plain reads and compares the offsets
 * they claim with the file's real size, without mapping anything. The checks run from cheap to
 * detailed, each relying on the ones before it, and the first that fails returns its reason as
 * text.
 */
#include "app/module_file_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace plovane {

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#else
constexpr int kMachine = EM_NONE;  // not checked
#endif

// Declared right after a successful open, so each later return closes the file, after its message
// has been built from errno.
struct CloseOnExit {
    int fd;
    ~CloseOnExit() { close(fd); }
};

// Reads exactly `bytes` or fails: short reads go on where they stopped, a signal's interruption is
// retried, and end of file counts as failure.
bool ReadAt(int fd, void* into, size_t bytes, off_t at) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = pread(fd, static_cast<char*>(into) + done, bytes - done, at + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string CheckModuleFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the S_ISREG
    // test then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::string("cannot be opened (") + std::strerror(errno) + ")";
    CloseOnExit closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    const uint64_t size = uint64_t(info.st_size);
    const std::string length = "is " + std::to_string(size) + " bytes long";

    Elf64_Ehdr header{};
    if (size < sizeof header || !ReadAt(fd, &header, sizeof header, 0))
        return length + ", too short for an ELF header";
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "is not an ELF file";
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return "is an ELF file of another word size or byte order";
    if (header.e_type != ET_DYN) return "is an ELF file but no shared object";
    if (kMachine != EM_NONE && header.e_machine != kMachine) return "is a shared object for another machine";
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
        return "has no program headers of the expected size";
    const uint64_t headersEnd = header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    // e_phoff is tested by itself because a huge one could wrap the sum round to a small
    // headersEnd.
    if (header.e_phoff > size || headersEnd > size)
        return length + ", but its program headers end at byte " + std::to_string(headersEnd);

    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), off_t(header.e_phoff)))
        return "cannot be read (its program headers)";
    // `i` counts the skipped headers too, so the number in the message is the index in the whole
    // table.
    for (size_t i = 0; i < segments.size(); ++i) {
        const Elf64_Phdr& s = segments[i];
        if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC) continue;
        // p_filesz, not p_memsz: the part beyond it is zero-filled memory such as .bss and takes
        // no room in the file. An end below p_offset means the sum wrapped.
        const uint64_t end = s.p_offset + s.p_filesz;
        if (end < s.p_offset || end > size)
            return length + ", but its segment " + std::to_string(i) + " ends at byte " + std::to_string(end);
    }
    return {};
}

}  // namespace plovane
