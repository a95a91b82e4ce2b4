// RewardBox: one box of the reward room, on the root of every instance of the box template.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "rewards/reward_type.h"

namespace plovane {

class RewardBox : public Component {
  public:
    RewardType type = RewardType::Normal;
    int32_t result = 0;   // coins for Coin and Normal, the skin id (page * 9 + slot) for Role and Stair
    bool opened = false;  // set by the first press that spends a key on it: a box opens once
};

}  // namespace plovane
