// AdsManager: the ad dispatcher, the game's single entry point to advertising. Created once when the
// game starts, it decides the language, asks the maker's ad-configuration service which network to
// use, initialises that network's adapter, and from then on forwards every advertising request of the
// game to it. It keeps isLoaded (a rewarded ad is ready) for the ad buttons and hands earned rewards
// back to the controller that offered them (RewardHandBack). Lives across scene loads with its node.
//
// The configuration request is one plain GET to http://HOST:5000/q5/sqzhuhkz/648, made once per
// process. Only an answer that is a JSON record for the game "Plovane" naming "穿山甲" for the
// device's language selects the second network; every failure, and anything else, the first.
#pragma once

#include <optional>
#include <string>

#include "ads/ad_type.h"
#include "ads/request_data.h"
#include "ads/reward_ad_type.h"
#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/sdk/ad_format.h"

namespace plovane {

class GoogleAdManager;
class Node;
class PangolinManager;

/// What the program hands the dispatcher it creates at start (from the settings file).
struct AdsManagerDef {
    std::optional<std::string> configHost;  // none: the configuration request fails as offline
    int configPort = 5000;
    float configTimeoutSeconds = 10;
    // The first network's production ad units, used while Config::adIsRelease.
    std::string admobBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    std::string admobInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    std::string admobRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    // The second network's slot codes, 9 decimal digits.
    std::string pangleBannerCode = "945000001";
    std::string pangleRewardedCode = "945000002";
    std::string pangleFullscreenCode = "945000003";
};

class AdsManager : public Component {
  public:
    static inline Handle<AdsManager> instance;  // the single dispatcher
    static constexpr const char* kConfigPath = "/q5/sqzhuhkz/648";

    // Scene values: both adapters (on this node or below it) and the node with the localisation.
    Handle<GoogleAdManager> adMob;
    Handle<PangolinManager> pangolin;
    Handle<Node> localLanguage;
    // The ad-configuration service.
    std::optional<std::string> configHost;  // none: the request counts as a network-level failure
    int configPort = 5000;
    float configTimeoutSeconds = 10;  // a silent service cannot hold the choice open for ever

    RewardAdType rewardAdType = RewardAdType::AddCoin;  // the reward of the rewarded ad being shown
    ADType useAdType = ADType::Admob;                   // Admob until the configuration is settled
    bool isFinish = false;  // the user earned the reward of the current rewarded ad
    bool isLoaded = false;  // the network in use holds a rewarded ad ready to show

    /// Creates the dispatcher of the game, with both adapters, on a node "AdsManager" kept across
    /// loads, and the node "LocalLanguage" with the localisation component. Returns the dispatcher.
    static AdsManager* CreateForGame(const AdsManagerDef& def);

    void OnCreate() override;
    void OnStart() override;

    /// First network: shows its banner if held; second: loads a new express banner (shown on load).
    void ShowBanner();
    /// First network: hides its banner if held; second: destroys it. Until the next ShowBanner, a
    /// banner that loads (the network was chosen while the panel that hid it is open) stays hidden, so
    /// that it never covers the panel's buttons.
    void HideBanner();
    /// False between HideBanner and ShowBanner: a panel that the banner must not cover is open.
    bool bannerWanted() const { return bannerWanted_; }
    /// Stops the music, remembers `type`, and has the adapter show its rewarded ad if one is ready.
    void ShowRewardedAd(RewardAdType type);
    /// Restarts the run count at 0, stops the music, and has the adapter show its interstitial.
    void ShowInterstitialAd();
    /// True when the network in use holds an interstitial it can show.
    bool InterstitialAdIsLoad() const;
    /// The reward of the current rewarded ad is earned: isFinish = true.
    void HandleShowResult();
    /// A rewarded ad closed: the music resumes (if on); an earned reward is handed back once.
    void HandleRewardedAdClosed();
    /// An interstitial closed: the scene of the current map loads.
    void HandleInterstitialAdClosed();
    /// A rewarded ad is ready: isLoaded = true, then ShowAdBtn().
    void HandleLoaded();
    /// A rewarded ad failed to load: isLoaded = false, then ShowAdBtn().
    void HandleFailedToLoad();
    /// Outside the loading scene: every registered ad-button owner refreshes its buttons.
    void ShowAdBtn();

    /// An adapter showed an ad of `format`: the event log's "ad_shown".
    void ReportAdShown(AdFormat format) const;
    /// True once the network in use is settled (the choice is never revisited).
    bool isConfigured() const { return configured_; }
    /// The last configuration record received (all fields absent until one is read).
    const RequestData& lastRequestData() const { return requestData; }

  private:
    bool bannerWanted_ = true;
    Routine SendRequest();
    void DefaultAdSetting();
    void ServiceAdSetting();
    void SwitchAdType(const std::string& adType);
    std::string ConfigUrl() const;

    RequestData requestData;
    bool configured_ = false;
};

}  // namespace plovane
