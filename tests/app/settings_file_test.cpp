/*
 * Checks the settings reader through four functions: ParseSettingsFile takes JSON text plus a name
 * for its errors, LoadSettingsFile takes a path, and DefaultSettingsPath and
 * ProbeDefaultSettingsPath work out where the file lies. Most tests feed text straight to the
 * parser and then look at either the returned settings or the error string. The error wording is
 * part of what is checked: it begins with the file's name, then gives the key or the line, column
 * and byte at fault. The tests that touch the disk make their own directories, and those that
 * change environment variables put them back, because all tests of a process share its
 * environment.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_file.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, AnEmptyObjectGivesTheSandboxDefaults) {
    // ASSERT rather than EXPECT on the result, here and in the next test: the lines after it
    // dereference the settings, which must not happen when parsing gave none.
    std::string error;
    const auto settings = ParseSettingsFile("{}", "settings.json", &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_FALSE(settings->adConfigHost);
    EXPECT_EQ(settings->adConfigTimeoutSeconds, 10);
    // The expected defaults are written out instead of being read from a SettingsFile, so a
    // changed default fails here and has to be changed in both places.
    EXPECT_EQ(settings->admobBannerUnit, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(settings->admobInterstitialUnit, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(settings->admobRewardedUnit, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(settings->pangleBannerCode, "945000001");
    EXPECT_EQ(settings->pangleRewardedCode, "945000002");
    EXPECT_EQ(settings->pangleFullscreenCode, "945000003");
    EXPECT_EQ(settings->sandboxFill, 1);
    EXPECT_EQ(settings->sandboxLoadSeconds, 1);
    EXPECT_FALSE(settings->offline);
}

TEST(SettingsFile, ReadsEveryKeyFromAFile) {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer;
    // afterwards `dir` holds the real name. Joining with + relies on TempDir ending in a slash.
    std::string dir = testing::TempDir() + "settings-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const fs::path path = fs::path(dir) / "settings.json";
    // Each value differs from the default checked in the test above (fill 0 against 1, load time 0
    // against 1, timeout 0.5 against 10), so a key that was read but not stored would show. The
    // unnamed stream closes at the end of this statement, which puts the text on disk before the
    // load.
    std::ofstream(path) << R"({
        "ad_config_host": "127.0.0.1",
        "ad_config_timeout_s": 0.5,
        "admob_banner_unit": "ca-app-pub-1111111111111111/2222222222",
        "admob_interstitial_unit": "ca-app-pub-1111111111111111/3333333333",
        "admob_rewarded_unit": "ca-app-pub-1111111111111111/4444444444",
        "pangle_banner_code": "900000011",
        "pangle_rewarded_code": "900000012",
        "pangle_fullscreen_code": "900000013",
        "sandbox_fill": 0,
        "sandbox_load_s": 0,
        "offline": true
    })";
    std::string error;
    const auto settings = LoadSettingsFile(path, &error);
    // Removed before the first ASSERT, which would leave the test and the directory behind; the
    // settings are in memory by now.
    fs::remove_all(dir);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->adConfigHost, "127.0.0.1");
    EXPECT_EQ(settings->adConfigTimeoutSeconds, 0.5);
    EXPECT_EQ(settings->admobBannerUnit, "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(settings->admobInterstitialUnit, "ca-app-pub-1111111111111111/3333333333");
    EXPECT_EQ(settings->admobRewardedUnit, "ca-app-pub-1111111111111111/4444444444");
    EXPECT_EQ(settings->pangleBannerCode, "900000011");
    EXPECT_EQ(settings->pangleRewardedCode, "900000012");
    EXPECT_EQ(settings->pangleFullscreenCode, "900000013");
    EXPECT_EQ(settings->sandboxFill, 0);
    EXPECT_EQ(settings->sandboxLoadSeconds, 0);
    EXPECT_TRUE(settings->offline);
}

TEST(SettingsFile, RefusesABadFileNamingTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The number cases sit on both sides of each range and add a wrong type. The two durations
    // differ at zero: a load time of 0 is accepted in the test above, while a timeout of 0 is
    // refused here. The repeated "offline" has to be noticed while parsing, since a finished JSON
    // object holds just one value per key. In the raw strings, \n is a JSON escape: the decoded
    // key contains a real line break, and the error must show it as backslash and n again.
    const Case cases[] = {
        {R"({"sandbox_fill": 1.5})", "settings.json: key 'sandbox_fill': expected a number from 0 to 1"},
        {R"({"sandbox_fill": -0.1})", "settings.json: key 'sandbox_fill': expected a number from 0 to 1"},
        {R"({"sandbox_fill": "1"})", "settings.json: key 'sandbox_fill': expected a number from 0 to 1"},
        {R"({"sandbox_load_s": -1})",
         "settings.json: key 'sandbox_load_s': expected a number of seconds, 0 or more"},
        {R"({"ad_config_timeout_s": 0})",
         "settings.json: key 'ad_config_timeout_s': expected a number of seconds greater than 0"},
        {R"({"ad_config_timeout_s": true})",
         "settings.json: key 'ad_config_timeout_s': expected a number of seconds greater than 0"},
        {R"({"offline": true, "sandbox_fill": 0.5, "offline": false})",
         "settings.json: key 'offline': given more than once"},
        {R"({"offline": "yes"})", "settings.json: key 'offline': expected true or false"},
        {R"({"offline": 1})", "settings.json: key 'offline': expected true or false"},
        {R"({"offline": false, "sandbox_filll": 1})", "settings.json: key 'sandbox_filll': unknown key"},
        // A key with a line break or a quote in it stays on the error's one line.
        {R"({"ad_c\ndbox": 0})", R"(settings.json: key 'ad_c\ndbox': unknown key)"},
        {R"({"a\"b": 0})", R"(settings.json: key 'a\"b': unknown key)"},
        {R"([1, 2])", "settings.json: expected a JSON object of settings"},
        {R"("offline")", "settings.json: expected a JSON object of settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseSettingsFile(c.text, "settings.json", &error));
        // The whole message is compared, so rewording an error or a range means changing this
        // table too.
        EXPECT_EQ(error, c.error);
    }
}

TEST(SettingsFile, TakesAsTheConfigurationHostOnlyANameOrAnAddressWithNothingAfterIt) {
    // The value is a JSON value and not a string, so that the table can also hold the number 5000.
    struct Host {
        nlohmann::json value;
        bool taken;
    };
    const Host hosts[] = {
        {"127.0.0.1", true},
        {"ads.example.com", true},
        {"ads-1.example.com.", true},
        {"localhost", true},
        {"::1", true},
        {"fe80::1:2", true},
        {"2001:db8::8a2e:370:7334", true},
        {"127.0.0.73:8099#", false},  // would send the request to another port and path
        {"127.0.0.1:5000", false},
        {"[::1]", false},
        {"ads.example/q", false},
        {"user@ads.example", false},
        {"ads.example?x", false},
        {"ads.example#", false},
        {"ads example", false},
        {"ads\texample", false},
        {"ads\x01"
         "example",
         false},
        {"-ads.example", false},
        {"ads..example", false},
        {"http://ads.example/", false},
        {"", false},
        {5000, false},
    };
    for (const Host& host : hosts) {
        // Building the file with the JSON library escapes the tab and the control character, so
        // the text is valid JSON and a refusal comes from the host check, not from a syntax error.
        const nlohmann::json file = {{"ad_config_host", host.value}};
        SCOPED_TRACE(file.dump());
        std::string error;
        const auto settings = ParseSettingsFile(file.dump(), "settings.json", &error);
        EXPECT_EQ(settings.has_value(), host.taken) << error;
        if (!host.taken) {
            // rfind with position 0 can match only at the very start, so this means "begins with";
            // the rest of the message is left free. The other tests use the same form.
            EXPECT_EQ(error.rfind("settings.json: key 'ad_config_host': expected a host name", 0), 0u)
                << error;
        }
    }
}

TEST(SettingsFile, TakesOnlyAdIdsOfTheFormTheNetworksHandOut) {
    // The first network's units: "ca-app-pub-", 16 digits, "/", 10 digits; the second's slot codes: 9 digits.
    const char* units[] = {"admob_banner_unit", "admob_interstitial_unit", "admob_rewarded_unit"};
    const char* codes[] = {"pangle_banner_code", "pangle_rewarded_code", "pangle_fullscreen_code"};
    struct Id {
        nlohmann::json value;
        bool wellFormed;
    };
    // Each refused id breaks the form in one way, such as a digit too many or too few, a blank at
    // either end, capitals, or text after the unit. The last is a JSON number, refused whatever
    // its digits.
    const Id unitIds[] = {
        {"ca-app-pub-1234567890123456/1234567890", true},
        {"ca-app-pub-0000000000000000/0000000000", true},
        {"ca-app-pub-1/2", false},
        {"ca-app-pub-123456789012345/1234567890", false},    // 15-digit publisher
        {"ca-app-pub-12345678901234567/1234567890", false},  // 17-digit publisher
        {"ca-app-pub-1234567890123456/123456789", false},    // 9-digit unit
        {"ca-app-pub-1234567890123456/12345678901", false},  // 11-digit unit
        {"ca-app-pub-1234567890123456~1234567890", false},   // an app id, not a unit
        {"ca-app-pub-1234567890123456/1234567890 ", false},
        {" ca-app-pub-1234567890123456/1234567890", false},
        {"CA-APP-PUB-1234567890123456/1234567890", false},
        {"ca-app-pub-123456789012345x/1234567890", false},
        {"ca-app-pub-1234567890123456/1234567890/1", false},
        {"ca-app-pub-3940256099942544", false},
        {"", false},
        {1234567890, false},
    };
    // " 94500000", "-94500001" and "94500000x" are nine characters long, so counting characters is
    // not enough, and a conversion to a number would accept the first two. The number 945000001
    // has the right digits but is not a string.
    const Id codeIds[] = {
        {"945000001", true},   {"000000000", true},  {"94500000", false},
        {"9450000001", false}, {"94500000x", false}, {" 94500000", false},
        {"945000001 ", false}, {"-94500001", false}, {"９４５０００００１", false},  // full-width digits
        {"", false},           {945000001, false},
    };
    // Puts one id under one key in a file of its own, so that an error can only come from that
    // pair, and expects the error to name the key.
    auto check = [](const char* key, const Id& id, const std::string& expected) {
        const nlohmann::json file = {{key, id.value}};
        SCOPED_TRACE(file.dump());
        std::string error;
        const auto settings = ParseSettingsFile(file.dump(), "settings.json", &error);
        if (id.wellFormed) {
            EXPECT_TRUE(settings) << error;
        } else {
            EXPECT_FALSE(settings);
            // Only the beginning is compared: the unit message goes on after "like " with an
            // example that is not checked here.
            const std::string start = "settings.json: key '" + std::string(key) + "': " + expected;
            EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        }
    };
    // Every id is tried under every key of its network, 3 x 16 units and 3 x 11 codes, so a key
    // wired to the wrong check or to none is found.
    for (const char* key : units) {
        for (const Id& id : unitIds)
            check(key, id,
                  "expected an ad unit id of \"ca-app-pub-\", 16 digits, \"/\" and 10 digits, like ");
    }
    for (const char* key : codes) {
        for (const Id& id : codeIds) check(key, id, "expected a slot code of 9 digits");
    }
}

// An empty file yields the defaults with no id given in it, so a malformed default would otherwise
// go unnoticed until somebody copied it into a settings file.
TEST(SettingsFile, TheSandboxDefaultIdsPassTheirOwnCheck) {
    const SettingsFile defaults;
    const nlohmann::json file = {
        {"admob_banner_unit", defaults.admobBannerUnit},
        {"admob_interstitial_unit", defaults.admobInterstitialUnit},
        {"admob_rewarded_unit", defaults.admobRewardedUnit},
        {"pangle_banner_code", defaults.pangleBannerCode},
        {"pangle_rewarded_code", defaults.pangleRewardedCode},
        {"pangle_fullscreen_code", defaults.pangleFullscreenCode},
    };
    std::string error;
    EXPECT_TRUE(ParseSettingsFile(file.dump(), "settings.json", &error)) << error;
}

TEST(SettingsFile, PlacesAJsonSyntaxErrorByLineAndColumn) {
    struct Case {
        const char* text;
        const char* place;
    };
    // Lines, columns and bytes count from 1. In the first text the lines with their breaks take 2,
    // 19 and 23 bytes, so the closing brace after the stray comma is byte 45. In the second, "tru"
    // fills bytes 13 to 15 and the error is placed at the brace that cuts it short, 16. Empty text
    // fails at byte 1, just past its end.
    const Case cases[] = {
        {"{\n  \"offline\": true,\n  \"sandbox_fill\": 0.5,\n}",
         "settings.json: line 4, column 1 (byte 45): "},
        {"{\"offline\": tru}", "settings.json: line 1, column 16 (byte 16): "},
        {"", "settings.json: line 1, column 1 (byte 1): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseSettingsFile(c.text, "settings.json", &error));
        EXPECT_EQ(error.rfind(c.place, 0), 0u) << error;
        // The JSON library starts its own messages with a tag containing "json.exception"; that
        // tag must not reach the user.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SettingsFile, AFileThatCannotBeReadIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(LoadSettingsFile("/nonexistent/plovane/settings.json", &error));
    EXPECT_EQ(error, "/nonexistent/plovane/settings.json: does not exist");
}

TEST(SettingsFile, AnythingButARegularFileOfAtMostOneMebibyteIsRefusedBeforeItIsRead) {
    const fs::path dir = fs::path(testing::TempDir()) / "plovane-settings-special";
    // The directory has a fixed name, so leftovers of a run that stopped early are cleared first;
    // mkfifo fails on a name that already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would hang
    // One byte over the limit, then a file of exactly the limit: 2 bytes of "{}" plus kMebibyte -
    // 2 blanks. Blanks are legal around a JSON value, so only the size separates the two outcomes.
    // If the large file were parsed, its error would be one of syntax instead.
    std::ofstream(dir / "large.json") << std::string(kMebibyte + 1, ' ');
    std::ofstream(dir / "fits.json") << "{}" << std::string(kMebibyte - 2, ' ');
    struct Case {
        fs::path file;
        const char* error;
    };
    // Reading /dev/zero or /dev/full never reaches an end, so the kind of file has to be settled
    // before any reading.
    const Case cases[] = {
        {dir, "is a directory"},
        {dir / "fifo", "is a FIFO, not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {"/dev/full", "is a device, not a regular file"},
        {dir / "large.json", "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadSettingsFile(c.file, &error)) << c.file;
        EXPECT_EQ(error, c.file.string() + ": " + c.error);
    }
    std::string error;
    EXPECT_TRUE(LoadSettingsFile(dir / "fits.json", &error)) << error;
    fs::remove_all(dir);
}

TEST(SettingsFile, DefaultPathFollowsXdgConfigHomeElseHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv and unsetenv may invalidate what getenv returned. After this the two
    // pointers serve only to tell whether the variable was set.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

    // Both variables are set for the first check, which shows that XDG_CONFIG_HOME wins; HOME
    // counts once the other is gone, with ".config" added.
    setenv("HOME", "/home/ana", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DefaultSettingsPath(), fs::path("/cfg/plovane/settings.json"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultSettingsPath(), fs::path("/home/ana/.config/plovane/settings.json"));

    // A variable that was not set is removed again, not set to "", so later tests in this process
    // find the environment as it was.
    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

TEST(SettingsFile, ANumberBeyondADoubleOrBytesAfterTheValueAreErrorsNamingFileAndPlace) {
    struct Case {
        // A std::string because one text has a zero byte inside; a const char* would end there and
        // hide the bytes after it.
        std::string text;
        const char* start;
    };
    // Overflow is reported by key, and before the range check: -1e400 is also negative, yet the
    // error is the overflow. In the third text the object fills bytes 1 to 17, a blank follows,
    // and the second object is refused at 19. In the last, the length 29 is 17 bytes, the zero
    // byte and 11 more, and the zero byte itself is the error at 18.
    const Case cases[] = {
        {R"({"sandbox_fill": 1e999})", "settings.json: key 'sandbox_fill': number overflow"},
        {R"({"offline": false, "sandbox_load_s": -1e400})",
         "settings.json: key 'sandbox_load_s': number overflow"},
        {R"({"offline": true} {"offline": false})", "settings.json: line 1, column 19 (byte 19): "},
        {std::string("{\"offline\": true}\0{\"junk\": 1}", 29),
         "settings.json: line 1, column 18 (byte 18): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseSettingsFile(c.text, "settings.json", &error));
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
    }
}

TEST(SettingsFile, ADefaultPathThatCannotBeLookedAtIsSkippedWithItsReason) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedXdg ? savedXdg : "";
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "plovane-settings-loop";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Resolving anything below a link to itself fails with an error other than "not found", which
    // is what separates a path that cannot be examined from one with no file.
    std::filesystem::create_directory_symlink(dir / "plovane", dir / "plovane");  // a link to itself
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::string skipped;
    // No path comes back in this case or the next; the reason string alone tells them apart. The
    // checks are EXPECTs, so a failed one still goes on to the restoring of the variable below.
    EXPECT_EQ(ProbeDefaultSettingsPath(&skipped), std::nullopt);
    EXPECT_EQ(skipped.rfind((dir / "plovane" / "settings.json").string() + ": cannot look", 0), 0u)
        << skipped;

    // remove deletes the link itself and does not follow it. The reason is then cleared, so that
    // finding it empty shows that the second probe wrote nothing.
    std::filesystem::remove(dir / "plovane");
    skipped.clear();
    EXPECT_EQ(ProbeDefaultSettingsPath(&skipped), std::nullopt);  // simply not there
    EXPECT_EQ(skipped, "");
    std::filesystem::create_directories(dir / "plovane");
    std::ofstream(dir / "plovane" / "settings.json") << "{}";
    EXPECT_EQ(ProbeDefaultSettingsPath(&skipped), dir / "plovane" / "settings.json");
    if (savedXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plovane
