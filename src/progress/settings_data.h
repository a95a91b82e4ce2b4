// SettingsData: music, sound and vibration switches, stored as JSON under "Settings":
// {"music":true,"sound":false,"haptic":true}. All on by default.
#pragma once

#include <tuple>

#include "platform/core/json_utility.h"

namespace plovane {

struct SettingsData {
    bool music = true;
    bool sound = true;
    bool haptic = true;

    static constexpr auto kJsonFields =
        std::make_tuple(JsonField("music", &SettingsData::music), JsonField("sound", &SettingsData::sound),
                        JsonField("haptic", &SettingsData::haptic));
    friend bool operator==(const SettingsData&, const SettingsData&) = default;
};

}  // namespace plovane
