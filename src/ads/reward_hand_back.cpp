#include "ads/reward_hand_back.h"

#include <array>

namespace plovane {

namespace {

struct Registry {
    std::array<RewardHandBack::Payout, 4> payouts;   // by RewardAdType value
    std::array<std::function<void()>, 3> adButtons;  // by AdButtons value
};

Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

void RewardHandBack::SetPayout(RewardAdType type, Payout payout) {
    const auto index = size_t(type);
    if (index < State().payouts.size()) State().payouts[index] = std::move(payout);
}

void RewardHandBack::SetAdButtons(AdButtons owner, std::function<void()> refresh) {
    const auto index = size_t(owner);
    if (index < State().adButtons.size()) State().adButtons[index] = std::move(refresh);
}

void RewardHandBack::Clear() {
    State() = Registry{};
}

void RewardHandBack::Pay(RewardAdType type, Component& dispatcher) {
    const auto index = size_t(type);
    if (index >= State().payouts.size()) return;
    Payout payout = State().payouts[index];  // the payout may register again
    if (payout) payout(dispatcher);
}

void RewardHandBack::RefreshAdButtons() {
    const auto refreshes = State().adButtons;  // a refresh may register again
    for (const auto& refresh : refreshes)
        if (refresh) refresh();
}

}  // namespace plovane
