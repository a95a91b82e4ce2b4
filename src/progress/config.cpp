#include "progress/config.h"

#include <variant>

#include "platform/services/device.h"
#include "platform/services/java_bridge.h"
#include "platform/services/localization.h"
#include "progress/game_statics.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] {
    Config::languageIsChinese = false;
    Config::adIsRelease = true;
});

void Config::GetLanguage() {
    // The phone asks Java's Locale for the display language through the bridge; the desktop has no
    // bridge and takes the engine's system language name.
    JavaBridge* bridge = JavaBridge::GetOrNull();
    if (Device::IsAndroid() && bridge)
        ApplyLanguageName(JavaLanguageName(*bridge));
    else
        ApplyLanguageName(Device::SystemLanguageName());
}

std::string Config::JavaLanguageName(JavaBridge& bridge) {
    const std::string locale = "java/util/Locale";
    const JavaValue defaultLocale = bridge.CallStatic(locale, "getDefault", {});
    const JavaObject us = bridge.GetStaticObjectField(locale, "US");
    const JavaObject* target = std::get_if<JavaObject>(&defaultLocale);
    // The bridge's answer can hold another type, and an object can be null, so both are tested
    // before a method is called on it.
    if (!target || target->IsNull()) return "";
    const JavaValue name = bridge.Call(*target, "getDisplayLanguage", {us});
    const std::string* text = std::get_if<std::string>(&name);
    return text ? *text : "";
}

void Config::ApplyLanguageName(const std::string& name) {
    GameStatics::TieToCurrentEngine();
    // The word may stand anywhere in the name, so "Chinese (Simplified)" matches too.
    if (name.find("Chinese") != std::string::npos) {
        Localization::SetCurrentLanguage("Chinese");
        languageIsChinese = true;
    } else {
        Localization::SetCurrentLanguage("English");
        languageIsChinese = false;
    }
}

bool Config::IsNetworkReachability() {
    return Device::IsNetworkReachable();
}

}  // namespace plovane
