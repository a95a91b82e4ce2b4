/*
 * Stores and reads back a small text record (a header line, a key line, then one path per line)
 * and describes the running executable. Read turns down a file at the first part that does not fit
 * the layout Write produces, so a caller gets a usable record or nothing.
 */
#include "content/content_check_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace plovane {

namespace {
constexpr const char* kHeader = "plovane content check 1";
constexpr const char* kKeyPrefix = "key ";
}  // namespace

std::optional<ContentCheckCache::Record> ContentCheckCache::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    if (!std::getline(in, line) || !line.starts_with(kKeyPrefix)) return std::nullopt;
    Record record;
    record.key = line.substr(std::string_view(kKeyPrefix).size());
    // ContentHash::hex gives two 64-bit lanes of 16 digits each, so a key of any other length was
    // cut short or written by something else.
    if (record.key.size() != 32) return std::nullopt;
    while (std::getline(in, line))
        if (!line.empty()) record.files.push_back(line);
    if (in.bad() || record.files.empty()) return std::nullopt;
    return record;
}

bool ContentCheckCache::Write(const std::filesystem::path& file, const Record& record) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file lies beside `file`, because a rename can replace its target in one step
    // only within one filesystem. The process id keeps two processes that write at once from
    // sharing it.
    const std::filesystem::path fresh = file.string() + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << kHeader << '\n' << kKeyPrefix << record.key << '\n';
        for (const std::string& path : record.files) out << path << '\n';
        out.flush();
        // Tested after the flush, so that a full disk shows here, while the old record is still in
        // place.
        if (!out) {
            std::filesystem::remove(fresh, ec);
            return false;
        }
    }
    std::filesystem::rename(fresh, file, ec);
    if (ec) std::filesystem::remove(fresh, ec);
    return !ec;
}

std::string ContentCheckCache::ProgramIdentity() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    struct stat info {};
    if (ec || stat(exe.c_str(), &info) != 0) return {};
    return exe.string() + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
           "." + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace plovane
