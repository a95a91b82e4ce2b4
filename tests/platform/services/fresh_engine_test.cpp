// The engine layer's static facades (Prefs, EventLog, Localization, Device, Vibration, Screen, Random,
// the installed Java bridge and SDKs) keep their state in the current engine: a new Engine is a clean world,
// and with no engine they read their defaults and keep nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/scene/engine.h"
#include "platform/scene/random.h"
#include "platform/scene/screen.h"
#include "platform/services/device.h"
#include "platform/services/event_log.h"
#include "platform/services/java_bridge.h"
#include "platform/services/localization.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/prefs.h"
#include "platform/services/vibration.h"

namespace plovane {
namespace {

/// A bridge that is only installed, never asked.
class NoJava : public JavaBridge {
  public:
    JavaObject GetStaticObjectField(const std::string&, const std::string&) override { return {}; }
    JavaValue CallStatic(const std::string&, const std::string&, const std::vector<JavaValue>&) override {
        return {};
    }
    JavaValue Call(JavaObject, const std::string&, const std::vector<JavaValue>&) override { return {}; }
};

/// True when every facade reads what a new process would.
void ExpectDefaults() {
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), -1);
    EXPECT_FALSE(Prefs::HasKey("GameCoin"));
    EXPECT_FALSE(EventLog::IsEnabled());
    EXPECT_EQ(Localization::currentLanguage(), "English");
    EXPECT_EQ(Localization::Get("Close"), "Close");
    EXPECT_TRUE(Device::IsNetworkReachable());
    EXPECT_EQ(Vibration::count(), 0);
    EXPECT_EQ(Screen::size(), (Vec2{1080, 1920}));
    EXPECT_EQ(JavaBridge::GetOrNull(), nullptr);
    EXPECT_EQ(MainThreadQueue::GetOrNull(), nullptr);
}

/// Changes what every facade holds.
void ChangeEverything(std::FILE* log) {
    Prefs::SetInt("GameCoin", 40);
    EventLog::Enable(log);
    Localization::SetCurrentLanguage("Chinese");
    Device::SetOffline(true);
    Vibration::Vibrate();
    Screen::SetSize({540, 960});
    static NoJava bridge;
    JavaBridge::SetCurrent(&bridge);
}

TEST(FreshEngine, StartsWithNoneOfTheStateOfTheEngineBefore) {
    std::FILE* log = std::tmpfile();
    {
        Engine first;
        ChangeEverything(log);
        Random::Seed(99);
        EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 40);
        EXPECT_TRUE(EventLog::IsEnabled());
        EXPECT_EQ(Localization::currentLanguage(), "Chinese");
        EXPECT_FALSE(Device::IsNetworkReachable());
        EXPECT_EQ(Vibration::count(), 1);
        EXPECT_EQ(Screen::size(), (Vec2{540, 960}));
    }
    Engine second;
    ExpectDefaults();
    EXPECT_EQ(Random::NextUInt32(), 3499211612u) << "an unseeded sequence (std::mt19937's seed 5489)";
    std::fclose(log);
}

TEST(FreshEngine, WithNoEngineTheFacadesReadTheirDefaultsAndKeepNothing) {
    ASSERT_FALSE(Engine::HasCurrent());
    std::FILE* log = std::tmpfile();
    ChangeEverything(log);
    EventLog::Write("panel", {{"name", "Settings"}});
    ExpectDefaults();
    EXPECT_EQ(std::ftell(log), 0) << "nothing was written";
    std::fclose(log);
}

}  // namespace
}  // namespace plovane
