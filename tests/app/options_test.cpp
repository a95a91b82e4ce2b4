/*
 * Checks the command line parser by handing it argument lists as main would get them and looking
 * at which side of the returned variant comes back. Good lines must give Options with the expected
 * fields; bad ones must give a UsageError with an exact message and exit status 2. Both kinds are
 * tables of cases run by one loop, so a new rule usually needs just a new row. The last test ties
 * the usage text to the parser, so that an option shown to the user is also one that is accepted.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace plovane {
namespace {

// Builds an argument vector like the one main receives: the program name comes first and a null
// pointer last, and the count leaves out the null. For {"--seed", "1"} the count is 3 and `argv`
// holds four pointers.
std::variant<Options, UsageError> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "plovane");
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so `args` must not grow or change from here
    // until ParseOptions has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ParseOptions(int(args.size()), argv.data());
}

TEST(Options, NoArgumentsMeanTheWindowWithEveryDefault) {
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& o = std::get<Options>(parsed);
    EXPECT_FALSE(o.headless || o.realtime || o.autoplay || o.events || o.help || o.version);
    EXPECT_FALSE(o.levels || o.seconds || o.seed || o.screenshotAtSeconds);
    EXPECT_TRUE(o.dataDir.empty() && o.settingsFile.empty() && o.contentDir.empty() &&
                o.screenshotFile.empty());
}

TEST(Options, ReadsEveryGoodCommandLine) {
    // `check` looks just at the fields its command line is about; the defaults are covered by the
    // test above.
    struct Case {
        std::vector<std::string> args;
        std::function<void(const Options&)> check;
    };
    // Beyond plain values, the rows pin down some rules: a value may follow as the next argument
    // or after '=', --realtime turns headless on as well, the last of a repeated option wins
    // (--levels 1, then 5, gives 5), and the largest 32-bit seed is accepted. With --help, an --at
    // without its --screenshot is no error.
    const std::vector<Case> cases = {
        {{"--headless", "--autoplay", "--levels", "3", "--seed", "42", "--events"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless && o.autoplay && o.events);
             // Headless does not bring realtime with it, although realtime brings headless.
             EXPECT_FALSE(o.realtime);
             EXPECT_EQ(o.levels, 3);
             EXPECT_EQ(o.seed, 42u);
         }},
        {{"--realtime"}, [](const Options& o) { EXPECT_TRUE(o.realtime && o.headless); }},
        {{"--seconds", "12.5"}, [](const Options& o) { EXPECT_EQ(o.seconds, 12.5); }},
        {{"--seconds=0"}, [](const Options& o) { EXPECT_EQ(o.seconds, 0.0); }},
        {{"--seed", "4294967295"}, [](const Options& o) { EXPECT_EQ(o.seed, 4294967295u); }},
        {{"--seed=0"}, [](const Options& o) { EXPECT_EQ(o.seed, 0u); }},
        {{"--levels", "1", "--levels", "5"}, [](const Options& o) { EXPECT_EQ(o.levels, 5); }},
        {{"--data-dir", "/tmp/save", "--settings=/etc/p.json", "--content", "my content"},
         [](const Options& o) {
             EXPECT_EQ(o.dataDir, "/tmp/save");
             EXPECT_EQ(o.settingsFile, "/etc/p.json");
             EXPECT_EQ(o.contentDir, "my content");
         }},
        {{"--screenshot", "shot.png", "--at", "2"},
         [](const Options& o) {
             EXPECT_EQ(o.screenshotFile, "shot.png");
             EXPECT_EQ(o.screenshotAtSeconds, 2.0);
         }},
        {{"--help", "--at", "2"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, [](const Options& o) { EXPECT_TRUE(o.version); }},
        {{"--stage", "rewarded-ad"}, [](const Options& o) { EXPECT_EQ(o.stage, "rewarded-ad"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = Parse(c.args);
        // A refused line is reported with the parser's own message and the loop goes on to the
        // next row. Without this branch, std::get below would throw and end the test.
        if (const auto* error = std::get_if<UsageError>(&parsed)) {
            ADD_FAILURE() << error->message;
            continue;
        }
        c.check(std::get<Options>(parsed));
    }
}

TEST(Options, RefusesABadCommandLineWithOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are compared whole, so a change of wording must be made here too. An unknown option
    // is named without its value: --x=3 is reported as '--x'. A word starting with "--" is not
    // taken as a value, so --levels --headless lacks one, while -2 is taken and then refused as a
    // number. Numbers must fill the whole argument: '3x' and ' 5' are both refused, and so is a
    // seed of 4294967296, one past the largest.
    const std::vector<Case> cases = {
        {{"--x"}, "plovane: unknown option '--x'"},
        {{"--x=3"}, "plovane: unknown option '--x'"},
        {{"-h"}, "plovane: unknown option '-h'"},
        {{"--headless", "map3"}, "plovane: unexpected argument 'map3'"},
        {{"--levels"}, "plovane: option '--levels' needs a value"},
        {{"--levels", "--headless"}, "plovane: option '--levels' needs a value"},
        {{"--data-dir="}, "plovane: option '--data-dir' needs a value"},
        {{"--headless=yes"}, "plovane: option '--headless' takes no value"},
        {{"--levels", "0"}, "plovane: option '--levels' expects a positive integer, not '0'"},
        {{"--levels", "-2"}, "plovane: option '--levels' expects a positive integer, not '-2'"},
        {{"--levels", "3x"}, "plovane: option '--levels' expects a positive integer, not '3x'"},
        {{"--levels", "2.5"}, "plovane: option '--levels' expects a positive integer, not '2.5'"},
        {{"--levels", "99999999999"},
         "plovane: option '--levels' expects a positive integer, not '99999999999'"},
        {{"--seconds", "-1"}, "plovane: option '--seconds' expects a number of seconds, 0 or more, not '-1'"},
        {{"--seconds", "inf"},
         "plovane: option '--seconds' expects a number of seconds, 0 or more, not 'inf'"},
        {{"--seconds", "nan"},
         "plovane: option '--seconds' expects a number of seconds, 0 or more, not 'nan'"},
        {{"--seconds", " 5"}, "plovane: option '--seconds' expects a number of seconds, 0 or more, not ' 5'"},
        {{"--seed", "4294967296"},
         "plovane: option '--seed' expects an integer from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, "plovane: option '--seed' expects an integer from 0 to 4294967295, not '-1'"},
        {{"--screenshot", "a.png"}, "plovane: --screenshot FILE and --at T go together"},
        {{"--at", "3"}, "plovane: --screenshot FILE and --at T go together"},
        {{"--headless", "--screenshot", "a.png", "--at", "3"},
         "plovane: --screenshot needs the window; leave out --headless and --realtime"},
        {{"--stage", "casino"},
         "plovane: option '--stage' expects settings, settings-off, failure, rewarded-ad, shop, shop-stair, "
         "shop-draw, tip-1, tip-2, tip-3, tip-4 or orbit, not 'casino'"},
        {{"--stage", "failure", "--autoplay"}, "plovane: --stage plays by itself; leave out --autoplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = Parse(c.args);
        const auto* error = std::get_if<UsageError>(&parsed);
        // ASSERT, because the lines below read through the pointer. A bad line that the parser
        // accepts therefore ends the test, and the rows after it are not tried.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(error->exitStatus, 2);
    }
}

// Looks in both directions: the text must contain the listed options and statuses, and the parser
// must take the options. The last group of arguments stands apart because --screenshot is refused
// together with --headless and --realtime.
TEST(Options, UsageTextNamesEveryOptionAndTheExitStatuses) {
    const std::string text = UsageText();
    for (const char* option :
         {"--headless", "--realtime", "--autoplay", "--levels N", "--seconds T", "--seed N", "--data-dir DIR",
          "--settings FILE", "--content DIR", "--events", "--screenshot FILE --at T", "--help", "--version"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // These are pieces of the usage text, number and meaning together, so giving a status another
    // number without changing the text's wording to match this list fails here.
    for (const char* status : {"0 done", "1 the window could not be opened", "2 usage or a bad settings file",
                               "3 content error", "4 save store unusable or the data dir in use"})
        EXPECT_NE(text.find(status), std::string::npos) << status;
    // Every option the text shows is one the parser takes.
    for (std::vector<std::string> args : {std::vector<std::string>{"--headless", "--realtime", "--autoplay",
                                                                   "--events", "--help", "--version"},
                                          {"--levels", "1", "--seconds", "1", "--seed", "1", "--data-dir",
                                           "d", "--settings", "s", "--content", "c"},
                                          {"--screenshot", "f", "--at", "1"}})
        EXPECT_TRUE(std::holds_alternative<Options>(Parse(args))) << testing::PrintToString(args);
}

}  // namespace
}  // namespace plovane
