#include "app/replay_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace plovane {

namespace {

constexpr uintmax_t kMaxReplayBytes = 64u << 20;  // hours of play; anything larger is no replay of ours
constexpr float kMaxScreenPixels = 16384;
constexpr float kMaxFrameSeconds = 1.0f / 3.0f;  // the engine's cap on one frame

nlohmann::json Pair(Vec2 v) {
    // A float widens to double without change and is printed with enough digits to read back, so
    // 0.1f is written as 0.10000000149011612 and narrows to the same float.
    return nlohmann::json::array({double(v.x), double(v.y)});
}

// What went wrong on one line: thrown inside the reader, caught once with the line number.
struct LineFault {
    std::string what;
};

const nlohmann::json& Member(const nlohmann::json& line, const char* name) {
    auto found = line.find(name);
    if (found == line.end()) throw LineFault{std::string("no \"") + name + "\""};
    return *found;
}

double Number(const nlohmann::json& value, const char* name) {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw LineFault{std::string("\"") + name + "\" is not a number"};
    return value.get<double>();
}

int64_t Integer(const nlohmann::json& value, const char* name, int64_t min, int64_t max) {
    // The library reads an integer without a minus sign as unsigned, and 18446744073709551615
    // taken as int64_t becomes -1, which lies inside the range ReadHeader allows in the store. The
    // unsigned comparison with max is what rejects it.
    if (!value.is_number_integer() || value.get<int64_t>() < min ||
        (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(max)) || value.get<int64_t>() > max)
        throw LineFault{std::string("\"") + name + "\" is not an integer from " + std::to_string(min) +
                        " to " + std::to_string(max)};
    return value.get<int64_t>();
}

std::string Text(const nlohmann::json& value, const char* name) {
    if (!value.is_string()) throw LineFault{std::string("\"") + name + "\" is not a string"};
    return value.get<std::string>();
}

Vec2 PairOf(const nlohmann::json& value, const char* name) {
    if (!value.is_array() || value.size() != 2)
        throw LineFault{std::string("\"") + name + "\" is not a pair of numbers"};
    return {float(Number(value[0], name)), float(Number(value[1], name))};
}

Vec2 ScreenOf(const nlohmann::json& value) {
    Vec2 screen = PairOf(value, "screen");
    if (!(screen.x >= 1 && screen.y >= 1 && screen.x <= kMaxScreenPixels && screen.y <= kMaxScreenPixels))
        throw LineFault{"\"screen\" is not a size from 1 to 16384 pixels"};
    return screen;
}

float SecondsOf(const nlohmann::json& value, const char* name) {
    const float seconds = float(Number(value, name));
    if (!(seconds >= 0 && seconds <= kMaxFrameSeconds))
        throw LineFault{std::string("\"") + name + "\" is not a frame time from 0 to 1/3 s"};
    return seconds;
}

ReplayHeader ReadHeader(const nlohmann::json& line) {
    ReplayHeader header;
    header.format = int(Integer(Member(line, "replay"), "replay", 1, std::numeric_limits<int>::max()));
    header.program = Text(Member(line, "program"), "program");
    header.seed = uint32_t(Integer(Member(line, "seed"), "seed", 0, std::numeric_limits<uint32_t>::max()));
    header.content = Text(Member(line, "content"), "content");
    header.settings = Member(line, "settings");
    if (!header.settings.is_object()) throw LineFault{"\"settings\" is not an object"};
    const nlohmann::json& autoClose = Member(line, "ad_auto_close");
    if (!autoClose.is_boolean()) throw LineFault{"\"ad_auto_close\" is not true or false"};
    header.adAutoClose = autoClose.get<bool>();
    header.screen = ScreenOf(Member(line, "screen"));
    header.frameSeconds = SecondsOf(Member(line, "frame_seconds"), "frame_seconds");
    const nlohmann::json& store = Member(line, "store");
    if (!store.is_object()) throw LineFault{"\"store\" is not an object"};
    for (const auto& [key, value] : store.items()) {
        // A fraction, true, null or a nested value is refused. The record is kept as JSON, so the
        // integer 5 and the string "5" stay different.
        if (value.is_number_integer())
            Integer(value, "store", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        else if (!value.is_string())
            throw LineFault{"the store's \"" + key + "\" is neither an integer nor a string"};
        header.store[key] = value;
    }
    return header;
}

ReplayInput ReadInput(const nlohmann::json& line) {
    ReplayInput input;
    input.frame = Integer(Member(line, "f"), "f", 0, std::numeric_limits<int64_t>::max());
    // With exactly two members, one of them "f", a line cannot carry two inputs, so the order in
    // which the names are tried below does not matter. Inputs that fall in one frame take a line
    // each.
    if (line.size() != 2) throw LineFault{"an input line holds \"f\" and one input"};
    using Kind = ReplayInput::Kind;
    for (const auto& [name, kind] : {std::pair{"down", Kind::Down}, {"up", Kind::Up}, {"move", Kind::Move}}) {
        if (!line.contains(name)) continue;
        input.kind = kind;
        input.value = PairOf(line[name], name);
        return input;
    }
    if (line.contains("ad_close")) {
        if (line["ad_close"] != true) throw LineFault{"\"ad_close\" is not true"};
        input.kind = Kind::AdClose;
    } else if (line.contains("screen")) {
        input.kind = Kind::Screen;
        input.value = ScreenOf(line["screen"]);
    } else if (line.contains("dt")) {
        input.kind = Kind::FrameSeconds;
        input.seconds = SecondsOf(line["dt"], "dt");
    } else {
        throw LineFault{"no known input (down, up, move, ad_close, screen, dt)"};
    }
    return input;
}

ReplayEnd ReadEnd(const nlohmann::json& line) {
    ReplayEnd end;
    end.frames = Integer(Member(line, "end"), "end", 1, std::numeric_limits<int64_t>::max());
    end.exitReason = Text(Member(line, "exit"), "exit");
    end.digest = Text(Member(line, "digest"), "digest");
    return end;
}

}  // namespace

std::optional<Replay> ReadReplay(const std::filesystem::path& path, std::string* error, bool acceptCutShort) {
    const std::string name = path.string();
    auto fail = [&](int line, const std::string& what) {
        *error = name + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
        return std::nullopt;
    };
    std::error_code code;
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (code) return fail(0, "cannot read the replay: " + code.message());
    if (size > kMaxReplayBytes) return fail(0, "is larger than 64 MiB: no replay");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit of `bytes`, not of `in`, so it passes here and is reported
    // after the loop as having no header.
    if (!in) return fail(0, "cannot read the replay");
    const std::string text = bytes.str();

    Replay replay;
    size_t at = 0;
    int number = 0;
    // A newline ends a line and starts none: for "{}\n{}\n", 6 bytes, `at` goes 0, 3, 6 and the
    // loop stops after two lines. An empty line in between is not skipped but fails as no JSON.
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        const bool complete = newline != std::string::npos;
        const std::string lineText = text.substr(at, complete ? newline - at : std::string::npos);
        at = complete ? newline + 1 : text.size();
        ++number;
        if (replay.end) return fail(number, "a line after the last line (the one with the digest)");
        const nlohmann::json line = nlohmann::json::parse(lineText, nullptr, false);
        // A line cut in the middle lacks its closing brace and never parses, while a whole object
        // that lacks only its newline is used like any other. A cut header fails even with
        // acceptCutShort, since nothing can be played without it.
        if (line.is_discarded() || !line.is_object()) {
            // A recording stopped in the middle of a line leaves a last line cut short.
            if (!complete && acceptCutShort && number > 1) break;
            return fail(number, complete ? "not a JSON object" : "cut short in the middle of the line");
        }
        // Only LineFault is caught, so the readers must check a value's type before they take it;
        // an exception from the JSON library would leave ReadReplay.
        try {
            if (number == 1)
                replay.header = ReadHeader(line);
            else if (line.contains("end"))
                replay.end = ReadEnd(line);
            else
                replay.inputs.push_back(ReadInput(line));
        } catch (const LineFault& fault) {
            return fail(number, fault.what);
        }
        // Comparing neighbours is enough to keep all inputs in order. Equal frames pass, as one
        // frame can have several inputs.
        if (!replay.end && replay.inputs.size() >= 2 &&
            replay.inputs.back().frame < replay.inputs[replay.inputs.size() - 2].frame)
            return fail(number, "frame " + std::to_string(replay.inputs.back().frame) +
                                    " comes after frame " +
                                    std::to_string(replay.inputs[replay.inputs.size() - 2].frame));
        // Frames count from 0, so an end of 100 means frames 0 to 99: an input at 99 passes, one
        // at 100 does not. The last input has the highest frame, so it stands for all.
        if (replay.end && !replay.inputs.empty() && replay.inputs.back().frame >= replay.end->frames)
            return fail(number, "the run ends before the input of frame " +
                                    std::to_string(replay.inputs.back().frame));
        replay.lines = number;
    }
    if (number == 0) return fail(1, "empty: no header");
    if (!replay.end && !acceptCutShort)
        return fail(number + 1, "the replay stops without its last line (the digest): cut short");
    return replay;
}

std::string ReplayHeaderLine(const ReplayHeader& header) {
    // ordered_json keeps the members in the order they are set; plain json would sort them by
    // name.
    nlohmann::ordered_json line;
    line["replay"] = header.format;
    line["program"] = header.program;
    line["seed"] = header.seed;
    line["content"] = header.content;
    line["settings"] = header.settings;
    line["ad_auto_close"] = header.adAutoClose;
    line["screen"] = Pair(header.screen);
    line["frame_seconds"] = double(header.frameSeconds);
    line["store"] = header.store;
    // An indent of -1 puts everything on one line, with newlines inside strings escaped. Bytes
    // that are not UTF-8 are replaced, where the default handler would throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ReplayInputLine(const ReplayInput& input) {
    nlohmann::ordered_json line;
    line["f"] = input.frame;
    using Kind = ReplayInput::Kind;
    switch (input.kind) {
        case Kind::Down:
            line["down"] = Pair(input.value);
            break;
        case Kind::Up:
            line["up"] = Pair(input.value);
            break;
        case Kind::Move:
            line["move"] = Pair(input.value);
            break;
        case Kind::AdClose:
            line["ad_close"] = true;
            break;
        case Kind::Screen:
            line["screen"] = Pair(input.value);
            break;
        case Kind::FrameSeconds:
            line["dt"] = double(input.seconds);
            break;
    }
    return line.dump();
}

std::string ReplayEndLine(const ReplayEnd& end) {
    nlohmann::ordered_json line;
    line["end"] = end.frames;
    line["exit"] = end.exitReason;
    line["digest"] = end.digest;
    return line.dump();
}

}  // namespace plovane
