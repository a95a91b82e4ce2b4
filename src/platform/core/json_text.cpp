#include "platform/core/json_text.h"

#include <algorithm>
#include <vector>

namespace plovane {

namespace {

/// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string WordsOf(const nlohmann::json::exception& e) {
    std::string what = e.what();
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

/// Where the parser is: one frame per open object or array. Kept by the parser callback, so that a
/// failure names the value it stopped in.
struct Frame {
    bool array = false;
    std::string key;   // object: the member being read
    size_t index = 0;  // array: the element being read
};

std::string PointerOf(const std::vector<Frame>& frames) {
    std::string pointer;
    for (const Frame& frame : frames) {
        if (frame.array)
            pointer += "/" + std::to_string(frame.index);
        else if (!frame.key.empty() || &frame != &frames.back())
            pointer = JsonPointerAppend(pointer, frame.key);
    }
    return pointer.empty() ? "/" : pointer;
}

/// The deepest nesting of objects and arrays in text (strings skipped), counting no further than
/// `limit` + 1: one pass, no recursion.
size_t NestingDepth(const std::string& text, size_t limit) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

/// Thrown from the place-tracking parse where the text nests too deep.
struct TooDeep {};

/// Parses again, tracking the place, only to describe a failure (the fast path has no callback). With
/// `stopDeeperThan`, stops at the first value nested deeper than that.
void Locate(const std::string& text, JsonTextFailure& failure, size_t stopDeeperThan = 0) {
    std::vector<Frame> frames;
    auto track = [&frames, stopDeeperThan](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                if (stopDeeperThan && frames.size() >= stopDeeperThan) throw TooDeep{};
                frames.push_back({event == Event::array_start, {}, 0});
                break;
            case Event::key:
                if (!frames.empty() && parsed.is_string()) frames.back().key = parsed.get<std::string>();
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames.empty()) frames.pop_back();
                [[fallthrough]];
            case Event::value:
                if (!frames.empty() && frames.back().array) ++frames.back().index;
                break;
        }
        return true;
    };
    try {
        nlohmann::json ignored = nlohmann::json::parse(text, track);
        (void)ignored;
    } catch (const nlohmann::json::parse_error& e) {
        failure.byte = e.byte;
    } catch (const nlohmann::json::exception&) {
    } catch (const TooDeep&) {
    }
    failure.pointer = PointerOf(frames);
    if (!frames.empty() && !frames.front().array) failure.topKey = frames.front().key;
}

}  // namespace

std::string JsonPointerAppend(const std::string& pointer, const std::string& token) {
    std::string escaped;
    for (char c : token) {
        if (c == '~')
            escaped += "~0";
        else if (c == '/')
            escaped += "~1";
        else
            escaped += c;
    }
    return (pointer == "/" ? "" : pointer) + "/" + escaped;
}

std::optional<nlohmann::json> ParseJsonText(const std::string& text, JsonTextFailure* failure) {
    JsonTextFailure found;
    // No JSON text holds a raw NUL byte; the library stops reading at one and ignores the rest.
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        found.byte = nul + 1;
        found.reason =
            "a NUL byte at byte " + std::to_string(nul + 1) + " (only white space may follow the value)";
        if (failure) *failure = found;
        return std::nullopt;
    }
    // A bound on nesting keeps every reader of the value (the node builder, the checks) from
    // recursing without end, and their memory linear in the text.
    if (NestingDepth(text, kDeepestJson) > kDeepestJson) {
        found.reason = "values nested deeper than " + std::to_string(kDeepestJson) + " levels";
        try {
            Locate(text, found, kDeepestJson);
        } catch (const std::exception&) {
        }
        if (failure) *failure = std::move(found);
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        found.reason = WordsOf(e);
    } catch (const std::exception& e) {  // allocation and the like: still a clear error, never an abort
        found.reason = e.what();
    }
    try {
        Locate(text, found);
    } catch (const std::exception&) {
    }
    if (failure) *failure = std::move(found);
    return std::nullopt;
}

}  // namespace plovane
