// The --events log: one compact JSON object per line for each game event, flushed as written, so a
// test or tool reading the pipe sees every event as it happens. Each line starts with "t" (game
// seconds since start) and "event", then the event's fields. Off until enabled; main thread only.
// A facade over the current engine's log: a new Engine starts disabled, with no clock and no observer;
// with no engine every call does nothing (IsEnabled is false).
#pragma once

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace plovane {

class EventLog {
  public:
    /// Starts writing lines to out (not owned; stdout for --events).
    static void Enable(FILE* out = stdout);
    /// Stops writing; later Write calls do nothing.
    static void Disable();
    static bool IsEnabled();
    /// Sets the source of "t", in game seconds; without one "t" is 0.
    static void SetClock(std::function<double()> gameSeconds);
    /// Told of every event, written or not (the program counts level results with it).
    static void SetObserver(
        std::function<void(const std::string& event, const nlohmann::ordered_json& fields)> observer);
    /// Writes one line: "t", "event", then the members of fields (an object) in their order. Fields
    /// named "t" or "event" are left out. Does nothing while disabled.
    static void Write(const std::string& event, const nlohmann::ordered_json& fields = {});
};

}  // namespace plovane
