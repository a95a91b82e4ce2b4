/*
 * Reads and writes the small text record of a passed content check, and describes the running
 * executable so that a rebuilt one can be told apart. Reading accepts only a complete record and
 * otherwise gives nothing, which sends its caller to the full check. Writing produces the same
 * header, key line and file lines that reading expects, so the two must change together.
 */
#include "content/content_check_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <system_error>

#include "platform/core/bounded_file.h"
#include "platform/services/data_dir.h"

namespace plovane {

namespace {
constexpr const char* kHeader = "plovane content check 1";
constexpr const char* kKeyPrefix = "key ";
constexpr size_t kLargestRecord = kMebibyte;
}  // namespace

std::optional<ContentCheckCache::Record> ContentCheckCache::Read(const std::filesystem::path& file) {
    // Never through a link, never a FIFO or a device, never more than a record can be: anything else is
    // as if there were no record, and the full check runs (and replaces it).
    BoundedRead how;
    how.maxBytes = kLargestRecord;
    how.followLinks = false;
    std::string text, reason;
    const BoundedReadResult read = ReadBoundedFile(file, how, &text, &reason);
    // Only a refusal prints a message; other outcomes short of a full read give nullopt in
    // silence.
    if (read == BoundedReadResult::kRefused)
        std::fprintf(stderr, "plovane: the content-check record %s %s; checking the content in full\n",
                     file.c_str(), reason.c_str());
    if (read != BoundedReadResult::kRead) return std::nullopt;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    if (!std::getline(in, line) || !line.starts_with(kKeyPrefix)) return std::nullopt;
    Record record;
    record.key = line.substr(std::string_view(kKeyPrefix).size());
    // ContentHash prints 16 digits for each of its two lanes, so a key of another length cannot
    // match.
    if (record.key.size() != 32) return std::nullopt;
    while (std::getline(in, line))
        if (!line.empty()) record.files.push_back(line);
    if (in.bad() || record.files.empty()) return std::nullopt;
    return record;
}

bool ContentCheckCache::Write(const std::filesystem::path& file, const Record& record) {
    // A bare file name has an empty parent path, so the current directory stands in for it.
    std::optional<DataDir> dir = DataDir::Open(file.has_parent_path() ? file.parent_path() : ".", nullptr);
    if (!dir) return false;
    std::string text = std::string(kHeader) + "\n" + kKeyPrefix + record.key + "\n";
    for (const std::string& path : record.files) text += path + "\n";
    return dir->ReplaceFile(file.filename().string(), text);
}

std::string ContentCheckCache::ProgramIdentity() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    struct stat info {};
    // An empty identity tells the callers neither to use nor to write a record.
    if (ec || stat(exe.c_str(), &info) != 0) return {};
    return exe.string() + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
           "." + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace plovane
