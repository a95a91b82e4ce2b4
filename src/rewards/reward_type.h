// RewardType: what a box of the reward room holds.
#pragma once

#include <cstdint>

namespace plovane {

/// Coin: the best box paying 1000 coins; Role, Stair: the best box holding a skin; Normal: an ordinary
/// box of 100 … 199 coins.
enum class RewardType : int32_t { Coin = 0, Role = 1, Stair = 2, Normal = 3 };

/// "coin", "role", "stair" or "normal", as the event log names them.
inline const char* RewardTypeName(RewardType type) {
    switch (type) {
        case RewardType::Coin:
            return "coin";
        case RewardType::Role:
            return "role";
        case RewardType::Stair:
            return "stair";
        case RewardType::Normal:
            break;
    }
    return "normal";
}

}  // namespace plovane
