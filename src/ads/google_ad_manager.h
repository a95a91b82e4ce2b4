// GoogleAdManager: the adapter for the first ad network. After Init it keeps one banner, one
// interstitial and one rewarded ad of the network's SDK, reloads each after use, and reports the
// rewarded ad's events to the dispatcher (AdsManager::instance). The SDK raises its events on a
// thread of its own; every handler is handed to the main thread through the SDK's main-thread
// executor first. A component on the dispatcher's node, so its ads survive scene loads.
//
// A rewarded ad that fails to load is asked for again after the reload wait (about 5 s of game
// time), with a network or without one: an SDK that fails at once while offline would otherwise be
// asked again and again without pause.
#pragma once

#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/sdk/first_network_sdk.h"

namespace plovane {

class GoogleAdManager : public Component {
  public:
    // The network's published test ad units, used while Config::adIsRelease is false.
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    static constexpr float kReloadWaitSeconds = 5;  // game time before a failed rewarded ad is asked again

    // Scene values: the production ad units (settings), used while Config::adIsRelease is true.
    std::string bannerUnit = kTestBannerUnit;
    std::string interstitialUnit = kTestInterstitialUnit;
    std::string rewardedUnit = kTestRewardedUnit;

    // The SDK's handles; empty until requested.
    std::shared_ptr<FirstNetworkSdk::Banner> bannerView;
    std::shared_ptr<FirstNetworkSdk::Interstitial> interstitialAd;
    std::shared_ptr<FirstNetworkSdk::Rewarded> rewardedAd;

    /// Initialises the SDK (the banner follows its completion), then loads an interstitial and a
    /// rewarded ad at once. Nothing without an installed SDK.
    void Init();
    /// Destroys a held banner, then creates a smart banner at the bottom edge and loads it.
    void RequestBannerAd();
    /// Shows the banner again if one is held.
    void ShowBanner();
    /// Hides the banner if one is held.
    void HideBanner();
    /// Creates a new interstitial, observes its closing, and loads it.
    void RequestAndLoadInterstitialAd();
    /// If an interstitial is held and loaded: stops the music and shows it.
    void ShowInterstitialAd();
    /// The interstitial closed: the map scene loads, then the old one is destroyed and a new one loaded.
    void HandleInterstitialAdClosed();
    /// Creates a new rewarded ad (the old handle is replaced), subscribes to its events and loads it.
    void RequestAndLoadRewardedAd();
    /// If a rewarded ad is held and loaded: stops the music and shows it.
    void ShowRewardedAd();
    /// The user earned the reward: the dispatcher's isFinish = true.
    void HandleShowResult();

  private:
    /// The SDK finished initialising (on its thread): the banner is requested on the main thread.
    static void HandleInitCompleteAction(FirstNetworkSdk& sdk, Handle<GoogleAdManager> self,
                                         const FirstNetworkSdk::InitializationStatus& status);
    void HandleLoaded();
    void HandleRewardedAdFailedToLoad();
    void HandleFailedToLoad();
    void HandleRewardedAdClosed();
    /// The reload wait: adds up scaled frame time until kReloadWaitSeconds, then loads a rewarded ad.
    Routine RewardIsLoad();
};

}  // namespace plovane
