#include "ui/ad_calls.h"

namespace plovane {

// The ad dispatcher does not exist yet in this build: nothing is ever loaded.
bool AdCalls::RewardedLoaded() { return false; }
void AdCalls::ShowRewarded(AdReward) {}
bool AdCalls::InterstitialLoaded() { return false; }
void AdCalls::ShowInterstitial() {}

}  // namespace plovane
