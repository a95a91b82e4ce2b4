#include "platform/services/event_log.h"

#include <utility>

namespace plovane {

namespace {

struct LogState {
    FILE* out = nullptr;
    std::function<double()> clock;
    std::function<void(const std::string&, const nlohmann::ordered_json&)> observer;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void EventLog::Enable(FILE* out) {
    State().out = out;
}

void EventLog::Disable() {
    State().out = nullptr;
}

bool EventLog::IsEnabled() {
    return State().out != nullptr;
}

void EventLog::SetClock(std::function<double()> gameSeconds) {
    State().clock = std::move(gameSeconds);
}

void EventLog::SetObserver(
    std::function<void(const std::string& event, const nlohmann::ordered_json& fields)> observer) {
    State().observer = std::move(observer);
}

void EventLog::Write(const std::string& event, const nlohmann::ordered_json& fields) {
    LogState& state = State();
    if (state.observer) state.observer(event, fields);
    if (!state.out) return;
    nlohmann::ordered_json line;
    line["t"] = state.clock ? state.clock() : 0.0;
    line["event"] = event;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            if (key != "t" && key != "event") line[key] = value;
        }
    }
    // A text that is not valid UTF-8 must not end the game: replace the bad bytes.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::fputs(text.c_str(), state.out);
    std::fflush(state.out);
}

}  // namespace plovane
