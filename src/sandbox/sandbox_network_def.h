// SandboxNetworkDef: how a sandbox ad network behaves (the settings file's sandbox keys). Seconds are
// unscaled game time, so a seeded headless run replays the same.
#pragma once

#include <cstdint>

namespace plovane {

struct SandboxNetworkDef {
    float fill = 1;                 // chance that a load fills, 0 to 1
    float loadSeconds = 1;          // from a load request to its answer
    float cacheSeconds = 0.5f;      // second network: from a loaded video to its cached report
    float interstitialSeconds = 3;  // countdown before an interstitial can be closed
    float rewardedSeconds = 5;      // length of a rewarded ad: watched to the end after this
    uint32_t seed = 1;              // the fill draws
};

}  // namespace plovane
