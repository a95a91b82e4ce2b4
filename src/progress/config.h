// Config: the game's flags: the device language choice and production advertisement identifiers
// (GameStatics sets them back when the engine goes).
#pragma once

#include <string>

namespace plovane {

class JavaBridge;

class Config {
  public:
    Config() = delete;

    static inline bool languageIsChinese = false;  // set by GetLanguage
    static inline bool adIsRelease = true;         // the first ad network uses production ad units

    /// Sets the localisation language to "Chinese" when the device language name contains "Chinese"
    /// (case-sensitive), else "English"; sets languageIsChinese to match.
    static void GetLanguage();
    /// The device language's English display name from Java's locale API: on "java/util/Locale",
    /// getDefault() for the default locale, the static field "US", then getDisplayLanguage(US) on the
    /// default locale ("Chinese"). Empty when the bridge answers with something else.
    static std::string JavaLanguageName(JavaBridge& bridge);
    /// The choice of GetLanguage for one language name.
    static void ApplyLanguageName(const std::string& name);
    /// True when the network is reachable by carrier data or a local network.
    static bool IsNetworkReachability();
};

}  // namespace plovane
