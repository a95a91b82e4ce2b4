/*
 * Turns the command line into an Options value, or into a message and exit status for the first
 * thing wrong with it. ParseOptions first takes the arguments one by one: names are looked up in
 * two tables, flags set a bool through a member pointer, and values go to ApplyValue, which checks
 * and stores them. Only then does it test which options go together, so their order on the command
 * line does not matter there. Nothing here prints or opens a file; the caller gets either
 * alternative of the variant.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

#include "app/stage_pilot.h"

namespace plovane {

namespace {

/// The whole text as a T, or nothing (no sign, space or trailing characters allowed but what
/// std::from_chars reads).
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "3x" parses as 3 but stops before the end, while 4294967296 as a
    // uint32_t is read to the end and reported out of range. Empty text is an error too.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

/// Seconds of game time: a finite number, 0 or more.
std::optional<double> ParseSeconds(const std::string& text) {
    const auto seconds = ParseNumber<double>(text);
    // std::from_chars accepts "inf" and "nan" for a double, hence the test for a finite number.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
    return seconds;
}

// Options without a value each set one flag.
struct FlagOption {
    const char* name;
    // Which member of Options the flag sets; ParseOptions applies it with `.*`, so a new flag
    // needs only its field and a row in kFlags.
    bool Options::*flag;
};
const FlagOption kFlags[] = {
    {"--headless", &Options::headless},
    {"--realtime", &Options::realtime},
    {"--autoplay", &Options::autoplay},
    {"--events", &Options::events},
    {"--help", &Options::help},
    {"--version", &Options::version},
    {"--replay-anyway", &Options::replayAnyway},
};
// Has to agree with the branches of ApplyValue: a name found only here would be accepted and its
// value dropped, and a branch for a name missing here would never be reached.
const char* const kValueOptions[] = {"--levels",        "--seconds",    "--seed", "--data-dir", "--settings",
                                     "--content",       "--screenshot", "--at",   "--record",   "--replay",
                                     "--autoplay-late", "--stage"};  // --stage: the front end's block

// Whole names are compared, so a shortened one such as --head is unknown.
const FlagOption* FindFlagOrNull(const std::string& name) {
    for (const FlagOption& flag : kFlags) {
        if (name == flag.name) return &flag;
    }
    return nullptr;
}

bool IsValueOption(const std::string& name) {
    for (const char* known : kValueOptions) {
        if (name == known) return true;
    }
    return false;
}

/// Takes the value of a value option; null, or what was expected of the value.
const char* ApplyValue(Options& options, const std::string& name, const std::string& value) {
    if (name == "--levels") {
        const auto levels = ParseNumber<int>(value);
        if (!levels || *levels <= 0) return "expects a positive integer";
        options.levels = levels;
    } else if (name == "--autoplay-late") {
        const auto frames = ParseNumber<int>(value);
        // Both ends of the range are allowed; 0 means no delay and, unlike a larger number, is
        // accepted without --autoplay.
        if (!frames || *frames < 0 || *frames > 600) return "expects a number of frames from 0 to 600";
        options.autoplayLateFrames = *frames;
    } else if (name == "--seconds" || name == "--at") {
        const auto seconds = ParseSeconds(value);
        if (!seconds) return "expects a number of seconds, 0 or more";
        (name == "--at" ? options.screenshotAtSeconds : options.seconds) = seconds;
    } else if (name == "--seed") {
        // The type sets the range: uint32_t refuses a minus sign as well as anything above
        // 4294967295.
        const auto seed = ParseNumber<uint32_t>(value);
        if (!seed) return "expects an integer from 0 to 4294967295";
        options.seed = seed;
    } else if (name == "--data-dir") {
        // This and the other path options take the text as it is; whether the path exists is not
        // looked at here.
        options.dataDir = value;
    } else if (name == "--settings") {
        options.settingsFile = value;
    } else if (name == "--content") {
        options.contentDir = value;
    } else if (name == "--record") {
        options.recordFile = value;
    } else if (name == "--replay") {
        options.replayFile = value;
    } else if (name == "--screenshot") {
        options.screenshotFile = value;
    } else if (name == "--stage") {  // the front end's block: screenshots of screens the autopilot skips
        // The message lists the stages by hand, so a change to what IsStage accepts needs one
        // here.
        if (!StagePilot::IsStage(value))
            return "expects settings, settings-off, failure, rewarded-ad, shop, shop-stair, shop-draw, "
                   "tip-1, tip-2, tip-3, tip-4 or orbit";
        options.stage = value;
    }
    return nullptr;
}

// Gives usage errors their common prefix and exit status; callers return the result straight into
// the variant.
UsageError Usage(std::string message) {
    return UsageError{"plovane: " + std::move(message), ExitStatus::kUsage};
}

}  // namespace

// An option given twice keeps its last value: --levels 2 --levels 5 ends after 5 results.
std::variant<Options, UsageError> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') return Usage("unexpected argument '" + arg + "'");
        std::string name = arg, value;
        const size_t equals = arg.find('=');
        // Only the first equals sign splits, so --data-dir=a=b has the value "a=b". An argument
        // with a single dash is not split and is reported whole as unknown.
        const bool inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (const FlagOption* flag = FindFlagOrNull(name)) {
            if (inlineValue) return Usage("option '" + name + "' takes no value");
            options.*(flag->flag) = true;
            continue;
        }
        if (!IsValueOption(name)) return Usage("unknown option '" + name + "'");
        // A following option is a forgotten value, not a value.
        if (!inlineValue) {
            // Only two dashes mark a forgotten value. "--seconds -5" gets through to ApplyValue,
            // whose message about the range says more, and a value that does start with two dashes
            // can be given after an equals sign.
            if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0)
                return Usage("option '" + name + "' needs a value");
            // Moves past the value, so that the loop does not take it for the next argument.
            value = argv[++i];
        }
        // Catches "--levels=" and an empty argument after the name, so ApplyValue never sees an
        // empty value.
        if (value.empty()) return Usage("option '" + name + "' needs a value");
        if (const char* expected = ApplyValue(options, name, value))
            return Usage("option '" + name + "' " + expected + ", not '" + value + "'");
    }
    // Settled before the checks below, so that --screenshot is refused with --realtime alone too.
    options.headless = options.headless || options.realtime;
    // Skips the rules on combinations, so --help works beside, say, a lone --at 3. An unknown
    // option or a bad value has already been refused by then, even with --help.
    if (options.help || options.version) return options;
    // True when exactly one of the two is given. With a file but no time, empty() is false and the
    // negation true, so they differ; with both or neither they are equal. The time is tested for
    // presence, so --at 0 counts as given.
    if (options.screenshotFile.empty() != !options.screenshotAtSeconds)
        return Usage("--screenshot FILE and --at T go together");
    if (!options.screenshotFile.empty() && options.headless)
        return Usage("--screenshot needs the window; leave out --headless and --realtime");
    if (options.autoplayLateFrames > 0 && !options.autoplay)
        return Usage("--autoplay-late goes with --autoplay");
    if (options.replayAnyway && options.replayFile.empty())
        return Usage("--replay-anyway goes with --replay");
    if (!options.replayFile.empty()) {
        // What the recording played with comes from the replay, and it ends where the recording ended.
        if (options.autoplay) return Usage("--replay plays the recorded input; leave out --autoplay");
        // The optional values are tested for presence, so --seed 0 is refused as well.
        // GameRunner::_readReplay can then set the seed and settings from the replay without
        // overriding a choice made here.
        if (options.seed || !options.settingsFile.empty() || options.levels || options.seconds ||
            !options.stage.empty())
            return Usage(
                "--replay takes the seed, the settings and the end from the replay; leave out "
                "--seed, --settings, --levels, --seconds and --stage");
        if (options.recordFile == options.replayFile)
            return Usage("--record and --replay name the same file");
    }
    if (!options.stage.empty() && options.autoplay)  // the front end's block
        return Usage("--stage plays by itself; leave out --autoplay");
    return options;
}

// Ranges, defaults and exit statuses are repeated here by hand, such as the seed's 4294967295 or N
// >= 1, so a change to the checks above or to ExitStatus has to be made in this text too.
std::string UsageText() {
    // clang-format off
    return
        "usage: plovane [options]      play in a window\n"
        "  --headless                  no window, no audio device; frames as fast as possible\n"
        "  --realtime                  headless, but frames paced to the frame-rate target,\n"
        "                              as in the window\n"
        "  --autoplay                  the built-in player plays (press start, build, close tips,\n"
        "                              go on; opens the gift room's boxes, buys a skin at 5000 coins)\n"
        "  --autoplay-late N           the built-in player holds and lets go up to N frames late,\n"
        "                              as a person would (for replays of human-style play)\n"
        "  --levels N                  exit after N level results (passed or failed); N >= 1\n"
        "  --seconds T                 exit after T seconds of game time; T >= 0\n"
        "  --seed N                    seed every random draw, 0 to 4294967295\n"
        "                              (default: from the clock)\n"
        "  --data-dir DIR              where the save store lives (default $XDG_DATA_HOME/plovane,\n"
        "                              else ~/.local/share/plovane)\n"
        "  --settings FILE             settings file (default $XDG_CONFIG_HOME/plovane/settings.json,\n"
        "                              else ~/.config/plovane/settings.json, if there is one)\n"
        "  --content DIR               where the content lives\n"
        "                              (default: the content/ the build was made from)\n"
        "  --events                    one JSON object per line on stdout for each game event\n"
        "  --screenshot FILE --at T    window mode: write a PNG of the frame at game time T s,\n"
        "                              then exit\n"
        "  --record FILE               write a replay of the run to FILE (JSON Lines: the start,\n"
        "                              every input change, the event digest at the end)\n"
        "  --replay FILE               play the replay FILE again, from its saves in a fresh data\n"
        "                              dir (or an empty --data-dir), and say whether its event\n"
        "                              digest matches the recording's\n"
        "  --replay-anyway             play a replay of another format, program version or content,\n"
        "                              or one cut short, as far as it goes\n"
        "  --help                      show this text\n"
        "  --version                   show the version\n"
        "An option's value may also follow an equals sign: --levels=3.\n"
        "Exit status: 0 done, 1 the window could not be opened (or its module loaded),\n"
        "2 usage or a bad settings file, 3 content error,\n"
        "4 save store unusable or the data dir in use by another Plovane,\n"
        "5 a replay played to its end with events other than the recording's.\n";
    // clang-format on
}

}  // namespace plovane
