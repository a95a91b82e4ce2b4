/*
 * Passes this node's enabling and disabling on to the room, and does nothing when the room's
 * handle no longer resolves.
 */
#include "rewards/reward_children.h"

#include "platform/scene/node.h"
#include "rewards/reward_manager.h"

namespace plovane {

void RewardChildren::OnEnable() {
    if (RewardManager* room = parentReward.Resolve()) room->InitReward();
}

void RewardChildren::OnDisable() {
    if (RewardManager* room = parentReward.Resolve()) room->ResetRewardList();
}

}  // namespace plovane
