// ContentCheckCache: the record that a content directory passed the start-up check, so that the next
// start with the same program, the same requirements and the same bytes in every file the check read
// skips building every scene again. The key is a digest of all of that (ContentHash); only a passed
// check is recorded, so every fault is still found, and reported, by a full check.
//   plovane content check 1
//   key <32 hex digits>
//   <each file the check read, relative to the content directory, one a line>
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plovane {

class ContentCheckCache {
  public:
    struct Record {
        std::string key;
        std::vector<std::string> files;
    };

    /// The record in `file`; nullopt when it is missing, unreadable or not a whole record of this form.
    static std::optional<Record> Read(const std::filesystem::path& file);
    /// Writes `record` to a new file renamed over `file`, so that a reader sees a whole record or none;
    /// false when it cannot (the next start then checks in full again).
    static bool Write(const std::filesystem::path& file, const Record& record);
    /// Changes whenever the program is rebuilt (its executable's path, size and modification time); empty
    /// where that cannot be told, and then no record may be trusted.
    static std::string ProgramIdentity();
};

}  // namespace plovane
