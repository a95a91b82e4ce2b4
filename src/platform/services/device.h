// Device facts the game asks for: the system language, the platform and network reachability. The
// offline switch belongs to the current engine (a new Engine is online; with no engine the network is
// reachable and SetOffline does nothing).
#pragma once

#include <string>

namespace plovane {

class Device {
  public:
    /// The system language as the engine names it ("English", "Chinese", "ChineseSimplified",
    /// "ChineseTraditional", "German", …; "Unknown" when the locale names none). On the desktop it
    /// comes from LC_ALL, then LC_MESSAGES, then LANG (the first that is set and not empty).
    static std::string SystemLanguageName();
    /// Maps a POSIX locale name ("zh_CN.UTF-8", "de_DE", "C") to the engine's language name.
    static std::string LanguageNameForLocale(const std::string& locale);
    /// True on an Android phone; the desktop build says false.
    static bool IsAndroid() { return false; }
    /// Reachable by carrier data or a local network; the settings can make the desktop offline.
    static bool IsNetworkReachable();
    static void SetOffline(bool offline);
};

}  // namespace plovane
