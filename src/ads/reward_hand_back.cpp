#include "ads/reward_hand_back.h"

#include <array>

#include "platform/scene/engine.h"

namespace plovane {

namespace {

struct Registry {
    std::array<RewardHandBack::Payout, 4> payouts;   // by RewardAdType value
    std::array<std::function<void()>, 3> adButtons;  // by AdButtons value
};

// The registrations belong to the current engine (a new engine starts with none); null with no engine.
Registry* State() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->state<Registry>() : nullptr;
}

}  // namespace

void RewardHandBack::SetPayout(RewardAdType type, Payout payout) {
    const auto index = size_t(type);
    Registry* state = State();
    if (state && index < state->payouts.size()) state->payouts[index] = std::move(payout);
}

void RewardHandBack::SetAdButtons(AdButtons owner, std::function<void()> refresh) {
    const auto index = size_t(owner);
    Registry* state = State();
    if (state && index < state->adButtons.size()) state->adButtons[index] = std::move(refresh);
}

void RewardHandBack::Clear() {
    if (Registry* state = State()) *state = Registry{};
}

void RewardHandBack::Pay(RewardAdType type, Component& dispatcher) {
    const auto index = size_t(type);
    Registry* state = State();
    if (!state || index >= state->payouts.size()) return;
    Payout payout = state->payouts[index];  // the payout may register again
    if (payout) payout(dispatcher);
}

void RewardHandBack::RefreshAdButtons() {
    Registry* state = State();
    if (!state) return;
    const auto refreshes = state->adButtons;  // a refresh may register again
    for (const auto& refresh : refreshes)
        if (refresh) refresh();
}

}  // namespace plovane
