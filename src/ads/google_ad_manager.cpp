#include "ads/google_ad_manager.h"

#include "ads/ads_manager.h"
#include "platform/scene/time.h"
#include "progress/config.h"
#include "ui/audio_manager.h"

namespace plovane {

namespace {

using Sdk = FirstNetworkSdk;
using Handler = void (GoogleAdManager::*)();

/// An SDK event handler (run on the SDK's thread) that hands `handler` to the main thread, where
/// the adapter is reached again through its handle.
auto OnMainThread(Sdk& sdk, Handle<GoogleAdManager> self, Handler handler) {
    return [sdk = &sdk, self, handler](auto&&...) {
        sdk->RunOnMainThread([self, handler] {
            if (GoogleAdManager* adapter = self.Resolve()) (adapter->*handler)();
        });
    };
}

void StopMusic() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->StopBackground();
}

}  // namespace

void GoogleAdManager::Init() {
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return;
    sdk->Initialize([sdk, self = Handle<GoogleAdManager>(this)](const Sdk::InitializationStatus& status) {
        HandleInitCompleteAction(*sdk, self, status);
    });
    RequestAndLoadInterstitialAd();
    RequestAndLoadRewardedAd();
}

void GoogleAdManager::HandleInitCompleteAction(Sdk& sdk, Handle<GoogleAdManager> self,
                                               const Sdk::InitializationStatus&) {
    sdk.RunOnMainThread([self] {
        if (GoogleAdManager* adapter = self.Resolve()) adapter->RequestBannerAd();
    });
}

void GoogleAdManager::RequestBannerAd() {
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return;
    if (bannerView) bannerView->Destroy();
    bannerView = sdk->CreateBanner(Config::adIsRelease ? bannerUnit : kTestBannerUnit,
                                   Sdk::AdSize::SmartBanner(), Sdk::AdPosition::Bottom);
    // A panel that hid the banner before it existed is still open: it shows once the panel closes.
    if (const AdsManager* ads = AdsManager::instance.Resolve(); ads && !ads->bannerWanted())
        bannerView->Hide();
    bannerView->LoadAd(Sdk::AdRequest{});
}

void GoogleAdManager::ShowBanner() {
    if (bannerView) bannerView->Show();
}

void GoogleAdManager::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void GoogleAdManager::RequestAndLoadInterstitialAd() {
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return;
    interstitialAd = sdk->CreateInterstitial(Config::adIsRelease ? interstitialUnit : kTestInterstitialUnit);
    interstitialAd->onAdClosed.Subscribe(
        OnMainThread(*sdk, this, &GoogleAdManager::HandleInterstitialAdClosed));
    interstitialAd->LoadAd(Sdk::AdRequest{});
}

void GoogleAdManager::ShowInterstitialAd() {
    if (!interstitialAd || !interstitialAd->IsLoaded()) return;
    StopMusic();
    interstitialAd->Show();
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ReportAdShown(AdFormat::Interstitial);
}

void GoogleAdManager::HandleInterstitialAdClosed() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleInterstitialAdClosed();
    if (interstitialAd) interstitialAd->Destroy();
    RequestAndLoadInterstitialAd();
}

void GoogleAdManager::RequestAndLoadRewardedAd() {
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return;
    rewardedAd = sdk->CreateRewarded(Config::adIsRelease ? rewardedUnit : kTestRewardedUnit);
    // Each handle keeps its own subscriptions: events of an older handle reach the same handlers.
    rewardedAd->onAdLoaded.Subscribe(OnMainThread(*sdk, this, &GoogleAdManager::HandleLoaded));
    rewardedAd->onAdFailedToLoad.Subscribe(
        OnMainThread(*sdk, this, &GoogleAdManager::HandleRewardedAdFailedToLoad));
    rewardedAd->onAdOpening.Subscribe(OnMainThread(*sdk, this, &GoogleAdManager::HandleFailedToLoad));
    rewardedAd->onUserEarnedReward.Subscribe(OnMainThread(*sdk, this, &GoogleAdManager::HandleShowResult));
    rewardedAd->onAdClosed.Subscribe(OnMainThread(*sdk, this, &GoogleAdManager::HandleRewardedAdClosed));
    rewardedAd->LoadAd(Sdk::AdRequest{});
}

void GoogleAdManager::ShowRewardedAd() {
    if (!rewardedAd || !rewardedAd->IsLoaded()) return;
    StopMusic();
    rewardedAd->Show();
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ReportAdShown(AdFormat::Rewarded);
}

void GoogleAdManager::HandleShowResult() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->isFinish = true;
}

void GoogleAdManager::HandleLoaded() {
    AdsManager* ads = AdsManager::instance.Resolve();
    if (!ads) return;
    ads->isLoaded = true;
    ads->ShowAdBtn();
}

void GoogleAdManager::HandleRewardedAdFailedToLoad() {
    // Offline the load is asked again after the same wait as with a network, not at once: an SDK
    // that fails at once offline would otherwise be asked again without pause, for ever.
    if (!Config::IsNetworkReachability()) StartRoutine(RewardIsLoad());
    HandleFailedToLoad();
}

void GoogleAdManager::HandleFailedToLoad() {
    // Also on opening: the ad buttons go off while an ad is on screen, and with a network the next
    // ad is prepared about five seconds later.
    if (Config::IsNetworkReachability()) StartRoutine(RewardIsLoad());
    AdsManager* ads = AdsManager::instance.Resolve();
    if (!ads) return;
    ads->isLoaded = false;
    ads->ShowAdBtn();
}

void GoogleAdManager::HandleRewardedAdClosed() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleRewardedAdClosed();
    RequestAndLoadRewardedAd();
}

Routine GoogleAdManager::RewardIsLoad() {
    // Scaled frame time: the wait stands still at time scale 0 and runs twice as fast at 2.
    float counter = 0;
    for (;;) {
        const float delta = Time::Get().deltaTime();
        counter += delta;
        co_await WaitSeconds{delta};
        if (counter >= kReloadWaitSeconds) break;
    }
    RequestAndLoadRewardedAd();
}

}  // namespace plovane
