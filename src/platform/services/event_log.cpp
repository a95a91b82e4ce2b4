/*
 * Turns game events into JSON lines on a stream and passes the same events to an observer. Stream,
 * clock and observer sit together in one LogState of the current engine, which the setters and
 * Write both reach through State().
 */
#include "platform/services/event_log.h"

#include <utility>

#include "platform/scene/engine.h"

namespace plovane {

namespace {

struct LogState {
    FILE* out = nullptr;
    std::function<double()> clock;
    std::function<void(const std::string&, const nlohmann::ordered_json&)> observer;
};

LogState* State() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->state<LogState>() : nullptr;
}

}  // namespace

void EventLog::Enable(FILE* out) {
    if (LogState* state = State()) state->out = out;
}

void EventLog::Disable() {
    if (LogState* state = State()) state->out = nullptr;
}

bool EventLog::IsEnabled() {
    LogState* state = State();
    return state && state->out != nullptr;
}

void EventLog::SetClock(std::function<double()> gameSeconds) {
    if (LogState* state = State()) state->clock = std::move(gameSeconds);
}

void EventLog::SetObserver(
    std::function<void(const std::string& event, const nlohmann::ordered_json& fields)> observer) {
    if (LogState* state = State()) state->observer = std::move(observer);
}

void EventLog::Write(const std::string& event, const nlohmann::ordered_json& fields) {
    LogState* found = State();
    if (!found) return;
    LogState& state = *found;
    // Runs before the check for a stream, so the observer hears of events while the log is off. If
    // the observer itself calls Write, that inner line comes out before this one.
    if (state.observer) state.observer(event, fields);
    if (!state.out) return;
    nlohmann::ordered_json line;
    line["t"] = state.clock ? state.clock() : 0.0;
    line["event"] = event;
    // Anything but an object adds no members, leaving a line of just "t" and "event".
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            // Without this test a field could overwrite the two values set above: fields {"t": 5,
            // "level": 2} add only "level".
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
