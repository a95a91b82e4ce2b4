// RewardHandBack: where the controllers that offer a rewarded ad tell the ad dispatcher how to pay it
// and how to refresh their ad buttons. The dispatcher lives across scene loads while these
// controllers belong to the current map scene, so each registers, when it is created, closures that
// reach the controller through its own static field at call time; a controller of an unloaded scene
// then simply resolves to nothing. Registering again replaces the earlier closure. The registrations
// belong to the current engine: a new Engine starts with none, and with no engine every call does
// nothing. Main thread only.
//
// Who registers what (each in its OnCreate):
//   MenuManager (HUD)
//     SetPayout(RewardAdType::VictoryReward, [](Component& dispatcher) {
//         if (auto* ui = MenuManager::UI.Resolve()) dispatcher.StartRoutine(ui->VictoryDoubleBtn()); });
//         // a routine of the dispatcher: it must reach the HUD again through MenuManager::UI after
//         // each wait, since the HUD's scene may be gone by then
//     SetPayout(RewardAdType::Skip, [](Component&) {
//         if (auto* ui = MenuManager::UI.Resolve()) ui->SkipLevel(); });
//     SetAdButtons(AdButtons::Hud, [] { if (auto* ui = MenuManager::UI.Resolve()) ui->AdLoad(); });
//   RewardManager (reward-box room)
//     SetPayout(RewardAdType::RewardBox, ... RewardManager::instance ... GetMoreRewardNum());
//     SetAdButtons(AdButtons::RewardRoom, ... RewardManager::instance ... AdLoad());
//   SkinController (skin shop)
//     SetPayout(RewardAdType::AddCoin, ... SkinController::instance ... GetMoreCoin());
//     SetAdButtons(AdButtons::SkinShop, ... SkinController::instance ... AdBtn());
// Until a controller has registered, its payout and its ad buttons are simply not called.
#pragma once

#include <cstdint>
#include <functional>

#include "ads/reward_ad_type.h"

namespace plovane {

class Component;

class RewardHandBack {
  public:
    RewardHandBack() = delete;

    /// Pays the reward; `dispatcher` is the ad dispatcher, which owns any routine the payout starts.
    using Payout = std::function<void(Component& dispatcher)>;
    /// Whose ad buttons; the dispatcher refreshes them in this order.
    enum class AdButtons : int32_t { Hud = 0, RewardRoom = 1, SkinShop = 2 };

    /// Makes `payout` the hand-back of `type` (an empty one removes it).
    static void SetPayout(RewardAdType type, Payout payout);
    /// Makes `refresh` the ad-button refresh of `owner` (an empty one removes it); it makes the
    /// owner's ad buttons interactable exactly when AdsManager's isLoaded is true.
    static void SetAdButtons(AdButtons owner, std::function<void()> refresh);
    /// Forgets every registration (tests).
    static void Clear();

    /// Runs the payout of `type`; nothing when none is registered (or for a value outside the enum).
    static void Pay(RewardAdType type, Component& dispatcher);
    /// Runs the registered refreshes in the order Hud, RewardRoom, SkinShop.
    static void RefreshAdButtons();
};

}  // namespace plovane
