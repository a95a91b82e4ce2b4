/*
 * Runs the program through the shell with both output streams sent to files, then offers the
 * captured text as parsed events. A separate reader opens the save store directly with SQLite, so
 * a test can compare what the program reported with what it stored.
 */
#include "support/run_program.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace plovane::test {

namespace {
// Inside single quotes the shell takes everything literally except the quote itself, which has to
// close the string, be escaped and reopen it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

std::filesystem::path MakeTempDir(const std::string& label) {
    // The random number keeps apart several directories made by one process under the same label.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("plovane-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

ProgramRun RunProgram(const std::vector<std::string>& args) {
    auto dir = MakeTempDir("run");
    std::string cmd = Quote(PLOVANE_BINARY);
    for (auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
    ProgramRun run;
    int status = std::system(cmd.c_str());
    // The status is decoded first; a shell that did not exit normally is reported as -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir / "out");
    run.err = ReadAll(dir / "err");
    std::filesystem::remove_all(dir);
    return run;
}

std::vector<nlohmann::json> ProgramRun::Events() const {
    std::vector<nlohmann::json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a bad line yields a discarded value, which is not an object. Valid
        // JSON of another kind, such as a bare number, is dropped as well.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) events.push_back(std::move(j));
    }
    return events;
}

nlohmann::json ProgramRun::FirstEvent(const std::string& name) const {
    for (auto& e : Events())
        if (e.value("event", "") == name) return e;
    return nullptr;
}

std::map<std::string, std::string> StoredPrefs(const std::filesystem::path& db) {
    std::map<std::string, std::string> values;
    sqlite3* handle = nullptr;
    // Read-only mode keeps a missing store from being created by the check itself.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            handle, "SELECT key, value FROM prefs",
            [](void* out, int, char** row, char**) {
                (*static_cast<std::map<std::string, std::string>*>(out))[row[0]] = row[1] ? row[1] : "";
                // Zero tells SQLite to go on with the next row.
                return 0;
            },
            &values, nullptr);
    sqlite3_close(handle);
    return values;
}

}  // namespace plovane::test
