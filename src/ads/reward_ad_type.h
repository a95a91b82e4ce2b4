// RewardAdType: the reward a rewarded ad is shown for; it decides which controller pays when the ad
// closes with its reward earned.
#pragma once

#include <cstdint>

namespace plovane {

enum class RewardAdType : int32_t {
    AddCoin = 0,        // extra coins in the skin shop
    VictoryReward = 1,  // multiplied coin payout on the victory panel
    Skip = 2,           // skip the failed level
    RewardBox = 3,      // a new set of keys in the reward-box room
};

/// The enumeration name ("Skip"), or "Unknown" for a value outside it (event log).
inline const char* RewardAdTypeName(RewardAdType type) {
    switch (type) {
        case RewardAdType::AddCoin:
            return "AddCoin";
        case RewardAdType::VictoryReward:
            return "VictoryReward";
        case RewardAdType::Skip:
            return "Skip";
        case RewardAdType::RewardBox:
            return "RewardBox";
    }
    return "Unknown";
}

}  // namespace plovane
