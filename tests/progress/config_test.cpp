/*
 * Checks the two steps from a system locale to the game's language: a locale is mapped to a
 * language name, and a language name is reduced to Chinese or English. The choice is kept in
 * static state, which each call overwrites.
 */
#include "progress/config.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/services/device.h"
#include "platform/services/localization.h"

namespace plovane {
namespace {

TEST(Config, ChoosesChineseWhenTheLanguageNameContainsChinese) {
    Engine engine;  // whose localisation takes the language
    struct Case {
        const char* name;
        bool chinese;
    };
    // The match is case-sensitive, and an empty name gives English. The first false case follows
    // four true ones, so it also shows that the flag is cleared again.
    for (Case c : {Case{"Chinese", true}, Case{"ChineseSimplified", true}, Case{"ChineseTraditional", true},
                   Case{"Chinese (Taiwan)", true}, Case{"English", false}, Case{"", false},
                   Case{"chinese", false}, Case{"CHINESE", false}, Case{"German", false}}) {
        Config::ApplyLanguageName(c.name);
        EXPECT_EQ(Config::languageIsChinese, c.chinese) << c.name;
        EXPECT_EQ(Localization::currentLanguage(), c.chinese ? "Chinese" : "English") << c.name;
    }
}

TEST(Device, MapsLocalesToLanguageNames) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // The encoding after the dot and the modifier after the @ do not count. For Chinese the region
    // decides between the two scripts, and without one the plain name is used.
    for (Case c : {Case{"zh_CN.UTF-8", "ChineseSimplified"}, Case{"zh_TW.UTF-8", "ChineseTraditional"},
                   Case{"zh_HK", "ChineseTraditional"}, Case{"zh", "Chinese"}, Case{"en_US.UTF-8", "English"},
                   Case{"de_DE@euro", "German"}, Case{"C", "Unknown"}, Case{"POSIX", "Unknown"}}) {
        EXPECT_EQ(Device::LanguageNameForLocale(c.locale), c.name) << c.locale;
    }
}

}  // namespace
}  // namespace plovane
