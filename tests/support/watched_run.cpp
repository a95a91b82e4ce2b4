/*
 * Runs the program as a child process whose stdout comes back through a pipe while its stderr goes
 * to a file. The parent cuts the pipe's bytes into lines, keeps those that parse as JSON objects
 * and hands each to the test's callback, which may end the run early. It then reaps the child,
 * decodes how it ended and reads the stderr file. For a run as another user, a copy of the program
 * and content that every user can read is built first, once per process.
 */
#include "support/watched_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"

namespace plovane::test {

std::vector<nlohmann::json> WatchedRun::Named(const std::string& name) const {
    std::vector<nlohmann::json> found;
    // value() throws on a non-object, or when "event" is not a string; RunWatched stores objects
    // only.
    for (const nlohmann::json& e : events)
        if (e.value("event", "") == name) found.push_back(e);
    return found;
}

namespace {

// A run as another user needs a program and content that user can reach: a build inside a private
// directory (a clone in a 0700 temporary folder, as CI makes) cannot be entered by "nobody". One copy
// of both (hard links where the file system allows) is made under the temporary folder per test process.
struct ReachableBuild {
    std::filesystem::path dir, program, content;

    ReachableBuild() {
        namespace fs = std::filesystem;
        dir = MakeTempDir("reachable");
        program = dir / "plovane";
        content = dir / "content";
        std::error_code linked;
        fs::create_hard_link(PLOVANE_BINARY, program, linked);
        if (linked) fs::copy_file(PLOVANE_BINARY, program);
        fs::copy(PLOVANE_CONTENT_DIR, content, fs::copy_options::recursive);
        const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            fs::permissions(entry.path(), readable);
        // The iterator yields what lies below dir but not dir itself, and the other user could not
        // enter a private one.
        fs::permissions(dir, readable);
    }
    ~ReachableBuild() { std::filesystem::remove_all(dir); }
};

const ReachableBuild& Reachable() {
    static const ReachableBuild build;
    return build;
}

}  // namespace

std::optional<uid_t> UnprivilegedUserIfRoot() {
    if (geteuid() != 0) return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    return nobody ? std::optional<uid_t>(nobody->pw_uid) : std::nullopt;
}

WatchedRun RunWatched(const WatchDef& def) {
    // Another user runs a reachable copy of the program, with the content beside it.
    std::string program = PLOVANE_BINARY;
    std::vector<std::string> args = def.args;
    if (def.user) {
        program = Reachable().program.string();
        if (std::find(args.begin(), args.end(), "--content") == args.end())
            args.insert(args.begin(), {"--content", Reachable().content.string()});
    }
    const auto dir = MakeTempDir("watched");
    const auto errFile = dir / "err";
    int out[2];
    WatchedRun run;
    if (::pipe(out) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // Opened before the user changes, so the new user needs no right to write in dir.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(err, STDERR_FILENO);
        ::close(out[0]);
        // The limit survives execv and holds for the stderr file too, but not for the pipe, so
        // events still come through.
        if (def.fileSizeLimit) {
            const rlimit limit{rlim_t(*def.fileSizeLimit), RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (def.user) {
            const passwd* entry = getpwuid(*def.user);
            // The group goes first, since setgid would fail once setuid has given up root. _exit
            // skips static destructors; a plain exit would run ~ReachableBuild in the child and
            // delete the copy the parent still uses.
            if (!entry || ::setgid(entry->pw_gid) != 0 || ::setuid(*def.user) != 0) ::_exit(126);
        }
        std::vector<char*> argv{program.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string pending;
    char buffer[4096];
    bool reading = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(def.timeoutSeconds);
    while (reading) {
        pollfd ready{out[0], POLLIN, 0};
        // Wakes at least once a second, so a silent program still meets the deadline, about a
        // second late.
        if (::poll(&ready, 1, 1000) < 0 || std::chrono::steady_clock::now() > deadline) break;
        if (!ready.revents) continue;
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, size_t(got));
        // One read may bring two lines and half of a third: both are handled and the half stays in
        // pending for the next read. The erase sits in the loop header so that continue drops its
        // line too.
        for (size_t end; reading && (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            auto event = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
            if (!event.is_object()) continue;
            run.events.push_back(event);
            if (def.onEvent && !def.onEvent(pid, event)) reading = false;
        }
    }
    if (reading) {
        // Ended by itself or timed out: read what is left without blocking on a live program.
    } else {
        ::kill(pid, SIGKILL);
    }
    // The child is not reaped yet, so pid still names it even if it has already ended.
    if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    std::filesystem::remove_all(dir);
    return run;
}

}  // namespace plovane::test
