// RewardChildren: on a node of the reward room that becomes active when the room is shown. Enabling it
// fills the room with new boxes; disabling it (the room hidden, the scene left) clears it again.
#pragma once

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class RewardManager;

class RewardChildren : public Component {
  public:
    Handle<RewardManager> parentReward;  // set by the scene

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace plovane
