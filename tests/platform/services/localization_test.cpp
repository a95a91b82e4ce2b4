/*
 * Checks how string tables are loaded and looked up, and how the system language is read from the
 * environment. Localization is called through static functions, but its language and tables live
 * in an Engine, so each test that uses it keeps one alive. The fixture writes JSON tables to a
 * temporary directory and loads them from there. The locale test changes variables of the whole
 * process, which a scoped object puts back.
 */
#include "platform/services/localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/scene/engine.h"
#include "platform/services/device.h"
#include "support/run_program.h"

namespace plovane {
namespace {

struct LocalizationFixture : testing::Test {
    std::filesystem::path dir = test::MakeTempDir("i18n");
    void Write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }
    ~LocalizationFixture() override { std::filesystem::remove_all(dir); }
    Engine engine;  // whose language and tables these are: English, empty
};

TEST_F(LocalizationFixture, LooksUpTheCurrentLanguageFallingBackToEnglishThenToTheKey) {
    Write("en.json", R"({"Close":"Close","Loading":"Loading"})");
    // Only Close is translated here, so Loading has to come from the English table, and Nowhere,
    // which is in neither table, comes back as its own key.
    Write("zh.json", R"({"Close":"关闭"})");
    std::string error;
    ASSERT_TRUE(Localization::LoadStrings(dir, &error)) << error;
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(Localization::Get("Close"), "关闭");
    EXPECT_EQ(Localization::Get("Loading"), "Loading");
    EXPECT_EQ(Localization::Get("Nowhere"), "Nowhere");
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(Localization::Get("Close"), "Close");
}

TEST_F(LocalizationFixture, RejectsATableThatIsNotAnObjectOfStringsAndKeepsTheOldOne) {
    Write("en.json", R"({"Close":"Close"})");
    std::string error;
    ASSERT_TRUE(Localization::LoadStrings(dir, &error));
    using Case = std::pair<std::string, const char*>;
    // The explicit length in the last case carries the text past its NUL byte. Without it the
    // string would end after 18 bytes, as a complete and valid object.
    for (auto [text, expected] :
         {Case{R"({"Close":"关闭","Count":3})", "\"Count\": expected a string"},
          Case{R"(["Close"])", "expected a JSON object"}, Case{R"({"Close":)", "/Close: not valid JSON"},
          Case{R"({"Close":"关闭","Size":1e999})", "/Size: not valid JSON: number overflow"},
          Case{std::string("{\"Close\":\"关闭\"}\0{\"Close\":3}", 27), "/: not valid JSON: a NUL byte"}}) {
        Write("zh.json", text);
        // A message left from the case before could otherwise satisfy the searches below.
        error.clear();
        EXPECT_FALSE(Localization::LoadStrings(dir, &error)) << text;
        EXPECT_NE(error.find("zh.json"), std::string::npos) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(Localization::Get("Close"), "Close");
    }
}

TEST(Localization, ShipsTheOverlayStringsInBothLanguages) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(Localization::LoadStrings(std::filesystem::path(PLOVANE_CONTENT_DIR) / "i18n", &error))
        << error;
    for (const char* key : {"Advertisement", "Close", "Loading"}) {
        Localization::SetCurrentLanguage("English");
        const std::string english = Localization::Get(key);
        Localization::SetCurrentLanguage("Chinese");
        // A missing Chinese entry falls back to the English text, so equality here means the key
        // is not translated.
        EXPECT_NE(Localization::Get(key), english) << key << " has a Chinese text";
    }
}

/// Sets (or, with null, unsets) the three locale variables for one test and puts them back.
class ScopedLocaleVariables {
  public:
    ScopedLocaleVariables(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            // The old value is copied before setenv or unsetenv runs, as either may invalidate the
            // pointer from getenv.
            if (const char* old = std::getenv(kNames[i])) old_[i] = old;
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~ScopedLocaleVariables() {
        for (int i = 0; i < 3; ++i) {
            if (old_[i])
                setenv(kNames[i], old_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

  private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Empty means the variable was unset, which differs from set to an empty string: the
    // destructor unsets the first and sets the second again.
    std::optional<std::string> old_[3];
};

TEST(Device, TakesTheLanguageFromTheFirstLocaleVariableThatIsSet) {
    struct Case {
        const char *all, *messages, *lang, *name;
    };
    // An empty value counts as unset, so the second case goes on to LC_MESSAGES. C counts as set,
    // so the last case gives Unknown although LC_MESSAGES names Chinese.
    for (Case c :
         {Case{"zh_TW.UTF-8", "de_DE", "en_US", "ChineseTraditional"},
          Case{"", "zh_CN.UTF-8", "en_US", "ChineseSimplified"}, Case{nullptr, nullptr, "fr_FR", "French"},
          Case{nullptr, nullptr, nullptr, "Unknown"}, Case{"C", "zh_CN", nullptr, "Unknown"}}) {
        ScopedLocaleVariables locale(c.all, c.messages, c.lang);
        EXPECT_EQ(Device::SystemLanguageName(), c.name)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-");
    }
}

}  // namespace
}  // namespace plovane
