// The language decided when the dispatcher is created, on the desktop and through the Java bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ads/ads_fixture.h"
#include "platform/services/java_bridge.h"
#include "platform/services/localization.h"

namespace plovane {
namespace {

/// Java's Locale as the phone would answer, recording every call.
class FakeLocale : public JavaBridge {
  public:
    // The bridge answers every request the same way whatever names it is given; the tests check
    // the names and their order through `calls`.
    explicit FakeLocale(std::string displayName) : displayName_(std::move(displayName)) {}
    std::vector<std::string> calls;

    JavaObject GetStaticObjectField(const std::string& className, const std::string& field) override {
        calls.push_back("field " + className + "." + field);
        return kUs;
    }
    JavaValue CallStatic(const std::string& className, const std::string& method,
                         const std::vector<JavaValue>& args) override {
        calls.push_back("static " + className + "." + method + " args " + std::to_string(args.size()));
        return kDefault;
    }
    JavaValue Call(JavaObject target, const std::string& method,
                   const std::vector<JavaValue>& args) override {
        // Only a single argument that holds a JavaObject can count as the US locale; any other
        // argument list is recorded as "with ?".
        const JavaObject* locale = args.size() == 1 ? std::get_if<JavaObject>(&args[0]) : nullptr;
        calls.push_back(method + (target == kDefault ? " on default" : " on ?") +
                        (locale && *locale == kUs ? " with US" : " with ?"));
        return displayName_;
    }

  private:
    // Two different values, so that the log can tell the default locale, as the target, from
    // Locale.US, as the argument.
    static constexpr JavaObject kDefault{11}, kUs{12};
    std::string displayName_;
};

// Passing Locale.US is what makes Java give the language's name in English, so the log must show
// it as the argument and the default locale as the target.
TEST(Config, AsksJavasLocaleForTheDisplayLanguageInEnglish) {
    FakeLocale java("Chinese");
    EXPECT_EQ(Config::JavaLanguageName(java), "Chinese");
    EXPECT_EQ(java.calls, (std::vector<std::string>{"static java/util/Locale.getDefault args 0",
                                                    "field java/util/Locale.US",
                                                    "getDisplayLanguage on default with US"}));
}

// Covers names with and without an encoding suffix, and two Chinese regions. Japanese must give
// English, just as British English does.
TEST(AdsManager, DecidesTheLanguageWhenCreatedFromTheSystemLanguageOnTheDesktop) {
    FakeLocale java("Chinese");  // installed, but the desktop does not ask it
    std::optional<std::string> old;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (const char* value = std::getenv("LC_ALL")) old = value;
    for (auto [locale, chinese] : {std::pair{"zh_TW.UTF-8", true}, std::pair{"zh_CN", true},
                                   std::pair{"en_GB.UTF-8", false}, std::pair{"ja_JP", false}}) {
        SCOPED_TRACE(locale);
        // Must come before CreateForGame, which decides the language; each pass builds a new
        // fixture, so no earlier choice carries over.
        setenv("LC_ALL", locale, 1);
        test::AdsFixture fx;
        JavaBridge::SetCurrent(&java);
        AdsManager::CreateForGame({});
        EXPECT_EQ(Config::languageIsChinese, chinese);
        EXPECT_EQ(Localization::currentLanguage(), chinese ? "Chinese" : "English");
    }
    if (old)
        setenv("LC_ALL", old->c_str(), 1);
    else
        unsetenv("LC_ALL");
    // No call may have been recorded over all four passes, which shows that the desktop path
    // leaves the installed bridge alone.
    EXPECT_TRUE(java.calls.empty());
}

}  // namespace
}  // namespace plovane
