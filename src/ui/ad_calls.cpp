/*
 * Forwards the HUD's ad queries and show requests to the AdsManager, resolving its handle in every
 * call so that no pointer is kept between them.
 */
#include "ui/ad_calls.h"

#include "ads/ads_manager.h"

namespace plovane {

bool AdCalls::RewardedLoaded() {
    AdsManager* ads = AdsManager::instance.Resolve();
    return ads && ads->isLoaded;
}

void AdCalls::ShowRewarded(RewardAdType reward) {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ShowRewardedAd(reward);
}

bool AdCalls::InterstitialLoaded() {
    // Asks the manager through a method, where the rewarded query reads its isLoaded field.
    AdsManager* ads = AdsManager::instance.Resolve();
    return ads && ads->InterstitialAdIsLoad();
}

void AdCalls::ShowInterstitial() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ShowInterstitialAd();
}

void AdCalls::ShowBanner() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ShowBanner();
}

void AdCalls::HideBanner() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HideBanner();
}

}  // namespace plovane
