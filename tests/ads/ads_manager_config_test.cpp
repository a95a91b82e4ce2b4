// The remote configuration: one GET to the loopback service, and the choice of network it leads to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ads/ads_fixture.h"
#include "support/loopback_server.h"

namespace plovane {
namespace {

/// Sets LC_ALL for one test and puts the old value back.
class ScopedLocale {
  public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", locale, 1);
    }
    // An empty optional means the variable was not set at all, so it is removed again rather than
    // left as an empty string.
    ~ScopedLocale() {
        if (old_)
            setenv("LC_ALL", old_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

  private:
    std::optional<std::string> old_;
};

struct ConfigFixture : test::AdsFixture {
    AdsManager* ads = nullptr;

    /// Creates the dispatcher against `port` and runs frames until the network is settled.
    void Settle(std::optional<std::string> host, int port, float timeoutSeconds = 5) {
        // Creation only begins the request. The wait runs in real time because the answer comes
        // from another thread, and its 20 s limit leaves ample room beyond the default timeout of
        // 5 s.
        AdsManagerDef def;
        def.configHost = std::move(host);
        def.configPort = port;
        def.configTimeoutSeconds = timeoutSeconds;
        ads = AdsManager::CreateForGame(def);
        EXPECT_TRUE(RunUntilReal([&] { return ads->isConfigured(); }, 20));
    }
};

// The servers here answer at this path, so it must equal the one the dispatcher requests.
constexpr const char* kPath = "/q5/sqzhuhkz/648";

/// The field of `record` that the answer's member `name` fills.
const std::optional<std::string>& Field(const RequestData& record, const std::string& name) {
    // Any name not listed falls through to type_android_en, so a new member needs its own line
    // here.
    if (name == "id") return record.id;
    if (name == "game") return record.game;
    if (name == "type_ios_cn") return record.type_ios_cn;
    if (name == "type_android_cn") return record.type_android_cn;
    if (name == "type_ios_en") return record.type_ios_en;
    return record.type_android_en;
}

// One row of the table: what the service sends, the device's language, and the network that must
// be chosen.
struct Answer {
    const char* name;
    int status;
    std::string body;
    bool chinese;
    ADType network;
};

// The second network needs everything at once: status 200, a body that parses as one object,
// "game" exactly equal to Plovane, and the Android member for the device's language exactly equal
// to the expected literal. Any miss gives the first network.
TEST(AdsManagerConfiguration, ChoosesTheNetworkFromTheServiceAnswer) {
    // The two Android members differ, so the same body must lead to different networks on a
    // Chinese and on another device.
    const std::string both = R"({"id":"7","game":"Plovane","type_ios_cn":"AdMob","type_android_cn":"穿山甲",)"
                             R"("type_ios_en":"AdMob","type_android_en":"AdMob"})";
    // Has no cn member: another device gets the second network from it, while a Chinese device
    // falls back to the first.
    const std::string english = R"({"game":"Plovane","type_android_en":"穿山甲"})";
    // Most failing rows spoil one thing in an otherwise good record, so the row's name tells which
    // rule broke. The padded record passes 65536 bytes with its 70000 x characters alone, while
    // the nested arrays come to 60000 bytes and so stay below that size.
    const Answer answers[] = {
        {"Chinese device, cn names the second network", 200, both, true, ADType::Pangle},
        {"other device, en names the first", 200, both, false, ADType::Admob},
        {"other device, en names the second", 200, english, false, ADType::Pangle},
        {"Chinese device, cn absent", 200, english, true, ADType::Admob},
        {"null members read as absent", 200, R"({"id":null,"game":"Plovane","type_android_en":"穿山甲"})",
         false, ADType::Pangle},
        {"other members are ignored", 200, R"({"game":"Plovane","type_android_en":"穿山甲","x":{"y":[1,2]}})",
         false, ADType::Pangle},
        {"the iOS fields are not read", 200,
         R"({"game":"Plovane","type_ios_en":"穿山甲","type_ios_cn":"穿山甲"})", false, ADType::Admob},
        {"game in lower case", 200, R"({"game":"plovane","type_android_en":"穿山甲"})", false, ADType::Admob},
        {"game with a trailing blank", 200, R"({"game":"Plovane ","type_android_en":"穿山甲"})", false,
         ADType::Admob},
        {"game with a leading blank", 200, R"({"game":" Plovane","type_android_en":"穿山甲"})", false,
         ADType::Admob},
        {"game absent", 200, R"({"type_android_en":"穿山甲"})", false, ADType::Admob},
        {"network spelt as the enumeration name", 200, R"({"game":"Plovane","type_android_en":"Pangle"})",
         false, ADType::Admob},
        {"network literal with a trailing blank", 200, R"({"game":"Plovane","type_android_en":"穿山甲 "})",
         false, ADType::Admob},
        {"HTTP 404 with a good record", 404, english, false, ADType::Admob},
        {"HTTP 500 with a good record", 500, english, false, ADType::Admob},
        {"captive portal page with 200", 200, "<html><body>Sign in to the Wi-Fi</body></html>", false,
         ADType::Admob},
        {"empty body", 200, "", false, ADType::Admob},
        {"truncated record", 200, R"({"game":"Plovane","type_android_en":"穿山)", false, ADType::Admob},
        {"an array holding the record", 200, "[" + english + "]", false, ADType::Admob},
        {"a bare string", 200, R"("穿山甲")", false, ADType::Admob},
        {"invalid UTF-8", 200, "{\"game\":\"Plovane\",\"id\":\"\xff\xfe\",\"type_android_en\":\"穿山甲\"}",
         false, ADType::Admob},
        {"trailing garbage", 200, english + "<!-- proxy -->", false, ADType::Admob},
        {"a good record padded past 64 KiB", 200,
         R"({"game":"Plovane","type_android_en":"穿山甲","pad":")" + std::string(70000, 'x') + "\"}", false,
         ADType::Admob},
        {"deeply nested arrays", 200, std::string(30000, '[') + std::string(30000, ']'), false,
         ADType::Admob},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        // Declared before the fixture, so the locale is in place when the dispatcher is created
        // and is put back only after the engine has gone.
        ScopedLocale locale(a.chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        test::LoopbackServer server;
        server.CountRequests();
        server.Answer(kPath, a.status, a.body);
        server.Listen();
        ConfigFixture fx;
        fx.Settle("127.0.0.1", server.port());
        EXPECT_EQ(fx.ads->useAdType, a.network);
        // The chosen adapter, and only that one, was initialised.
        EXPECT_EQ(fx.first->initializeCount(), a.network == ADType::Admob ? 1 : 0);
        // The two adapters are recognised by different counters: the first by its initialisation,
        // the second by its first rewarded video load.
        EXPECT_EQ(fx.second->rewardVideoLoadCount(), a.network == ADType::Pangle ? 1 : 0);
        // Half a second of further game time, in which a repeated request would raise the count
        // above one.
        fx.Frames(30);
        EXPECT_EQ(server.requestCount(), 1) << "one request per process";
    }
}

// Runs 12 members against 4 values, 48 cases in all, each with its own server and engine.
TEST(AdsManagerConfiguration, OnlyTheMembersItReadsDecideWhateverTheOthersHold) {
    // A record that names the second network for either language; one member at a time is replaced by
    // a value of each JSON type but string and null.
    const nlohmann::json base = {
        {"id", "7"}, {"game", "Plovane"}, {"type_android_cn", "穿山甲"}, {"type_android_en", "穿山甲"}};
    // The object and the array carry the accepted literal inside, so a reader that dug it out or
    // turned the value into text would be noticed.
    const nlohmann::json wrongTypes[] = {7, nlohmann::json::object({{"穿山甲", "穿山甲"}}),
                                         nlohmann::json::array({"穿山甲"}), true};
    struct Member {
        const char* name;
        bool chinese;
        bool read;  // the choice reads it on this device
    };
    // An Android member counts as read only on the device of its own language; "game" is read on
    // both.
    const Member members[] = {
        {"id", false, false},
        {"type_ios_cn", false, false},
        {"type_ios_en", false, false},
        {"type_android_cn", false, false},
        {"id", true, false},
        {"type_ios_cn", true, false},
        {"type_ios_en", true, false},
        {"type_android_en", true, false},
        {"game", false, true},
        {"game", true, true},
        {"type_android_en", false, true},
        {"type_android_cn", true, true},
    };
    for (const Member& m : members) {
        for (const nlohmann::json& value : wrongTypes) {
            // A fresh copy each time, so exactly one member is odd. The iOS members are not in the
            // base record, so the assignment adds them instead of replacing them.
            nlohmann::json record = base;
            record[m.name] = value;
            SCOPED_TRACE(std::string(m.chinese ? "Chinese device, " : "other device, ") + record.dump());
            ScopedLocale locale(m.chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
            test::LoopbackServer server;
            server.Answer(kPath, 200, record.dump());
            server.Listen();
            ConfigFixture fx;
            fx.Settle("127.0.0.1", server.port());
            // An unread member leaves the choice to "game" and the language's member; a read one of the
            // wrong type makes the record unreadable, and unreadable means the first network.
            EXPECT_EQ(fx.ads->useAdType, m.read ? ADType::Admob : ADType::Pangle);
            EXPECT_EQ(fx.first->initializeCount(), m.read ? 1 : 0);
            EXPECT_EQ(fx.second->rewardVideoLoadCount(), m.read ? 0 : 1);
            // An unreadable record is not kept; a kept one holds the strings, and the odd member absent.
            const RequestData& kept = fx.ads->lastRequestData();
            // For example, a number in "id" still leaves "Plovane" here, while a number in "game"
            // leaves the whole record empty.
            EXPECT_EQ(kept.game, m.read ? std::nullopt : std::optional<std::string>("Plovane"));
            if (!m.read) {
                EXPECT_FALSE(Field(kept, m.name)) << m.name;
            }
        }
    }
}

// Both cases must still settle, and on the first network, so that an unreachable service does not
// leave the game without ads.
TEST(AdsManagerConfiguration, UsesTheFirstNetworkWhenTheServiceCannotBeReached) {
    {
        SCOPED_TRACE("no host configured");
        ConfigFixture fx;
        fx.Settle(std::nullopt, 5000);
        EXPECT_EQ(fx.ads->useAdType, ADType::Admob);
        EXPECT_EQ(fx.first->initializeCount(), 1);
    }
    {
        SCOPED_TRACE("connection refused");
        ConfigFixture fx;
        // Nothing listens on this port, so the request fails by refusal and not by using up the
        // timeout.
        fx.Settle("127.0.0.1", test::ClosedLoopbackPort());
        EXPECT_EQ(fx.ads->useAdType, ADType::Admob);
        EXPECT_EQ(fx.first->initializeCount(), 1);
    }
}

// Creates the dispatcher by hand because Settle would wait past the pending state that is examined
// here.
TEST(AdsManagerConfiguration, RunsWithoutAdsUntilASilentServiceTimesOut) {
    test::LoopbackServer server;
    server.Silent(kPath);
    server.Listen();
    ConfigFixture fx;
    AdsManagerDef def;
    def.configHost = "127.0.0.1";
    def.configPort = server.port();
    def.configTimeoutSeconds = 0.5f;
    fx.ads = AdsManager::CreateForGame(def);
    // Ten frames are about 0.17 s of game time and have no pauses between them, so the checks
    // below come before the 0.5 s timeout.
    fx.Frames(10);
    // While the request is pending no network is initialised.
    EXPECT_FALSE(fx.ads->isConfigured());
    // The first network is already the value before any decision, so only isConfigured and the
    // initialisation count tell pending from settled.
    EXPECT_EQ(fx.ads->useAdType, ADType::Admob);
    EXPECT_EQ(fx.first->initializeCount(), 0);
    EXPECT_FALSE(fx.ads->InterstitialAdIsLoad());
    EXPECT_FALSE(fx.ads->isLoaded);
    // Stops the test on failure, since the checks after it mean nothing until the timeout has
    // settled the choice.
    ASSERT_TRUE(fx.RunUntilReal([&] { return fx.ads->isConfigured(); }, 20));
    EXPECT_EQ(fx.ads->useAdType, ADType::Admob);
    EXPECT_EQ(fx.first->initializeCount(), 1);
}

// A foreign "game" rejects the choice but not the record: it was readable, so its strings are
// kept, unlike those of a record with a wrong type in a member that is read.
TEST(AdsManagerConfiguration, KeepsTheRecordItRead) {
    test::LoopbackServer server;
    server.Answer(kPath, 200, R"({"id":"7","game":"Other","type_android_en":"穿山甲"})");
    server.Listen();
    ConfigFixture fx;
    fx.Settle("127.0.0.1", server.port());
    EXPECT_EQ(fx.ads->useAdType, ADType::Admob);
    EXPECT_EQ(fx.ads->lastRequestData().id, "7");
    EXPECT_EQ(fx.ads->lastRequestData().game, "Other");
    // A member absent from the answer stays an empty optional, not an empty string.
    EXPECT_FALSE(fx.ads->lastRequestData().type_ios_cn.has_value());
}

}  // namespace
}  // namespace plovane
