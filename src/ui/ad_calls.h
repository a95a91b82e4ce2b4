// The HUD's calls into the ad dispatcher, in one place. Each reads the dispatcher's static field at
// the moment of the call; without a dispatcher no advertisement is loaded and showing does nothing.
#pragma once

#include "ads/reward_ad_type.h"

namespace plovane {

struct AdCalls {
    /// A rewarded advertisement is ready to show.
    static bool RewardedLoaded();
    static void ShowRewarded(RewardAdType reward);
    /// The network in use holds an interstitial it can show.
    static bool InterstitialLoaded();
    static void ShowInterstitial();
    /// The banner strip along the bottom edge (the skin shop hides it while it is open).
    static void ShowBanner();
    static void HideBanner();
};

}  // namespace plovane
