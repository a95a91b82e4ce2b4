/*
 * Answers language queries from the process environment and keeps a simulated offline switch in
 * the engine's state. SystemLanguageName picks one locale string, and LanguageNameForLocale parses
 * it and looks up the name. The network query only reads the switch; it does not probe a
 * connection.
 */
#include "platform/services/device.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct NetworkState {
    bool offline = false;
};
}  // namespace

bool Device::IsNetworkReachable() {
    Engine* engine = Engine::CurrentOrNull();
    // A missing NetworkState counts as online, just like a missing engine.
    const NetworkState* state = engine ? engine->stateOrNull<NetworkState>() : nullptr;
    return !(state && state->offline);
}

void Device::SetOffline(bool offline) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<NetworkState>().offline = offline;
}

std::string Device::SystemLanguageName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first non-empty variable decides, even if its locale maps to nothing: LC_ALL=C with
        // LANG=de_DE gives "Unknown".
        if (value && *value) return LanguageNameForLocale(value);
    }
    return "Unknown";
}

// Case is folded on both parts, so "zh_tw.UTF-8" gives language "zh" and country "TW", stops at
// the dot and returns "ChineseTraditional". "C" gives language "c", which has no entry, hence
// "Unknown".
std::string Device::LanguageNameForLocale(const std::string& locale) {
    // "ll_CC.codeset@modifier": language ll, country CC.
    std::string language, country;
    size_t i = 0;
    // The cast is needed because isalpha and tolower are undefined for negative char values, which
    // bytes above 127 can be.
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        language += char(std::tolower(static_cast<unsigned char>(locale[i++])));
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        ++i;
        while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
            country += char(std::toupper(static_cast<unsigned char>(locale[i++])));
    }
    // Chinese is the one language whose name depends on the country, so it is settled before the
    // table; a bare "zh" or another country gives plain "Chinese".
    if (language == "zh") {
        if (country == "TW" || country == "HK" || country == "MO") return "ChineseTraditional";
        if (country == "CN" || country == "SG") return "ChineseSimplified";
        return "Chinese";
    }
    // Built once, on the first call that gets here. Keys must be lower case to match the folded
    // language.
    static const std::map<std::string, std::string> kNames = {
        {"af", "Afrikaans"},  {"ar", "Arabic"},    {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},   {"et", "Estonian"},  {"fo", "Faroese"},
        {"fi", "Finnish"},    {"fr", "French"},    {"de", "German"},    {"el", "Greek"},
        {"he", "Hebrew"},     {"hu", "Hungarian"}, {"is", "Icelandic"}, {"id", "Indonesian"},
        {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},    {"lv", "Latvian"},
        {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"},
        {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},   {"sr", "SerboCroatian"},
        {"sk", "Slovak"},     {"sl", "Slovenian"}, {"es", "Spanish"},   {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    };
    auto it = kNames.find(language);
    return it == kNames.end() ? "Unknown" : it->second;
}

}  // namespace plovane
