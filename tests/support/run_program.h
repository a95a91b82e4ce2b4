// Runs the built plovane program and collects its output, for integration tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plovane::test {

struct ProgramRun {
    int exitStatus = -1;
    std::string out;  // stdout
    std::string err;  // stderr
    /// The --events lines of stdout, parsed (lines that are not JSON are skipped).
    std::vector<nlohmann::json> Events() const;
    /// The first event named `name`, or null JSON.
    nlohmann::json FirstEvent(const std::string& name) const;
};

/// Runs PLOVANE_BINARY with `args` (each shell-quoted) in a fresh temporary directory.
ProgramRun RunProgram(const std::vector<std::string>& args);

/// Every key of the save store at `db` with its value as text; empty when it cannot be opened.
std::map<std::string, std::string> StoredPrefs(const std::filesystem::path& db);

/// A new empty directory under the system's temporary directory.
std::filesystem::path MakeTempDir(const std::string& label);

}  // namespace plovane::test
