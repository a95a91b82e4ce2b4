// The localisation component: the game's current language ("English" or "Chinese") and the UI strings
// of both, looked up by key. The tables are content: content/i18n/en.json and zh.json, each a JSON
// object of key → text. The language and the tables belong to the current engine (the static calls
// forward to it; a new Engine starts in English with empty tables); the component marks the node that
// carries them (the ad dispatcher keeps that node across scene loads). With no engine the language
// reads "English", Get gives the key, and setting or loading keeps nothing. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/scene/component.h"

namespace plovane {

class Localization : public Component {
  public:
    static const std::string& currentLanguage();
    static void SetCurrentLanguage(std::string language);

    /// Loads en.json and zh.json from `i18nDir`, replacing the tables. A missing file leaves its
    /// table empty; a file that is not a JSON object of strings is an error naming the file (and the
    /// key), and then nothing is replaced.
    static bool LoadStrings(const std::filesystem::path& i18nDir, std::string* error);
    /// The text of `key` in the current language; the English text when the Chinese table lacks it;
    /// the key itself when neither table has it.
    static std::string Get(const std::string& key);
    /// Empties both tables (tests).
    static void ClearStrings();
};

}  // namespace plovane
