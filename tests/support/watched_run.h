// Runs the built plovane program and reads its event lines as they come, so that a test can act at
// an exact moment of the run (send a signal, kill it) and see what followed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace plovane::test {

struct WatchedRun {
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    std::vector<nlohmann::json> events;
    std::string err;

    /// Events named `name`, in order.
    std::vector<nlohmann::json> Named(const std::string& name) const;
};

struct WatchDef {
    std::vector<std::string> args = {};
    std::optional<uid_t> user =
        std::nullopt;  // run as this user and its group (only when the test runs as root)
    /// Called with the pid and each event as it is read; false stops reading (the run is then killed
    /// with SIGKILL unless it ends by itself).
    std::function<bool(pid_t pid, const nlohmann::json& event)> onEvent = nullptr;
    std::optional<unsigned long> fileSizeLimit =
        std::nullopt;  // bytes any file may be written to (as on a full disk)
    int timeoutSeconds = 240;
};

/// Runs PLOVANE_BINARY as `def` says and waits for it to end.
WatchedRun RunWatched(const WatchDef& def);

/// The user "nobody" where the test runs as root (to make a directory or a file another user's
/// that the game cannot write); nullopt otherwise.
std::optional<uid_t> UnprivilegedUserIfRoot();

}  // namespace plovane::test
