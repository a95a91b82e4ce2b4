// The HUD's calls into the ad dispatcher, in one place. Each reads the dispatcher's static field at
// the moment of the call; without a dispatcher no advertisement is loaded and showing does nothing.
#pragma once

namespace plovane {

enum class AdReward : int { AddCoin = 0, VictoryReward = 1, Skip = 2, RewardBox = 3 };

struct AdCalls {
    /// A rewarded advertisement is ready to show.
    static bool RewardedLoaded();
    static void ShowRewarded(AdReward reward);
    /// The network in use holds an interstitial it can show.
    static bool InterstitialLoaded();
    static void ShowInterstitial();
};

}  // namespace plovane
