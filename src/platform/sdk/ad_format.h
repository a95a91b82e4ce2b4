// The formats of an advertisement, as the ad networks and the event log name them.
#pragma once

#include <cstdint>

namespace plovane {

enum class AdFormat : int32_t { Banner = 0, Interstitial = 1, Rewarded = 2 };

/// "banner", "interstitial", "rewarded" (event log).
inline const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

}  // namespace plovane
