// PangolinManager: the adapter for the second ad network. After Init it keeps one express banner, one
// rewarded video and one full-screen video (the interstitial), reloads the videos after use and
// reports to the dispatcher (AdsManager::instance). The network's SDK runs every listener callback on
// the main thread during a frame; the adapter relies on that. A video is shown only once it is held
// and cached. A component on the dispatcher's node, so it lives for the whole process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/sdk/second_network_sdk.h"
#include "platform/services/java_bridge.h"

namespace plovane {

class PangolinManager : public Component {
    using Sdk = SecondNetworkSdk;

  public:
    /// The Java class that hosts the game on Android; its static field "currentActivity" is the activity.
    static constexpr const char* kPlayerClass = "com/plovane/app/PlovanePlayer";
    static constexpr float kReloadWaitSeconds = 5;  // game time before a failed video is asked again
    static constexpr int32_t kBannerSlideMilliseconds = 30000;  // the banner's carousel interval

    // Scene values: the slot codes (settings), 9 decimal digits each.
    std::string bannerCode = "945000001";
    std::string rewardCode = "945000002";
    std::string fullScreenCode = "945000003";

    std::shared_ptr<Sdk::FullScreenVideo> fullScreenVideoAd;  // the loaded full-screen video, or nothing

    // --- the listeners handed to the SDK; each holds the back reference `pangolin` ---
    class ExpressAdListener : public Sdk::ExpressAdListener {
      public:
        ExpressAdListener(Handle<PangolinManager> p, int t) : pangolin(p), type(t) {}
        Handle<PangolinManager> pangolin;
        int type;  // 1: the banner's load listener
        void OnLoadError(int code, const std::string& message) override;
        void OnExpressAdsLoaded(const std::vector<std::shared_ptr<Sdk::ExpressAd>>& ads) override;
    };
    class ExpressAdInteractionListener : public Sdk::ExpressAdInteractionListener {
      public:
        ExpressAdInteractionListener(Handle<PangolinManager> p, int t) : pangolin(p), type(t) {}
        Handle<PangolinManager> pangolin;
        int type;
        void OnViewRendered(Sdk::ExpressAd& ad, float width, float height) override;
        void OnRenderError(Sdk::ExpressAd& ad, int code, const std::string& message) override;
        void OnShown(Sdk::ExpressAd& ad) override;
        void OnClicked(Sdk::ExpressAd& ad) override;
        void OnClosed(Sdk::ExpressAd& ad) override;
    };
    class ExpressAdDislikeCallback : public Sdk::DislikeListener {
      public:
        ExpressAdDislikeCallback(Handle<PangolinManager> p, int t) : pangolin(p), type(t) {}
        Handle<PangolinManager> pangolin;
        int type;
        void OnReasonSelected(int index, const std::string& reason) override;
        void OnCancelled() override;
        void OnRefused() override;
    };
    class RewardVideoAdListener : public Sdk::RewardVideoAdListener {
      public:
        explicit RewardVideoAdListener(Handle<PangolinManager> p) : pangolin(p) {}
        Handle<PangolinManager> pangolin;
        void OnLoadError(int code, const std::string& message) override;
        void OnRewardVideoLoaded(std::shared_ptr<Sdk::RewardVideo> video) override;
        void OnRewardVideoCached() override;
        void OnExpressRewardVideoLoaded(std::shared_ptr<Sdk::RewardVideo> video) override;
    };
    class RewardAdInteractionListener : public Sdk::RewardAdInteractionListener {
      public:
        explicit RewardAdInteractionListener(Handle<PangolinManager> p) : pangolin(p) {}
        Handle<PangolinManager> pangolin;
        void OnShown() override;
        void OnVideoBarClicked() override;
        void OnClosed() override;
        void OnVideoComplete() override;
        void OnVideoError() override;
        void OnRewardVerified(bool rewardVerify, int rewardAmount, const std::string& rewardName) override;
    };
    class FullScreenVideoAdListener : public Sdk::FullScreenVideoAdListener {
      public:
        explicit FullScreenVideoAdListener(Handle<PangolinManager> p) : pangolin(p) {}
        Handle<PangolinManager> pangolin;
        void OnLoadError(int code, const std::string& message) override;
        void OnFullScreenVideoLoaded(std::shared_ptr<Sdk::FullScreenVideo> video) override;
        void OnFullScreenVideoCached() override;
        void OnExpressFullScreenVideoLoaded(std::shared_ptr<Sdk::FullScreenVideo> video) override;
    };
    class FullScreenAdInteractionListener : public Sdk::FullScreenAdInteractionListener {
      public:
        explicit FullScreenAdInteractionListener(Handle<PangolinManager> p) : pangolin(p) {}
        Handle<PangolinManager> pangolin;
        void OnShown() override;
        void OnVideoBarClicked() override;
        void OnClosed() override;
        void OnVideoComplete() override;
        void OnVideoSkipped() override;
        void OnVideoError() override;
    };
    class AppDownloadListener : public Sdk::AppDownloadListener {
      public:
        explicit AppDownloadListener(Handle<PangolinManager> p) : pangolin(p) {}
        Handle<PangolinManager> pangolin;
        void OnIdle() override;
        void OnDownloadActive(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                              const std::string& appName) override;
        void OnDownloadPaused(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                              const std::string& appName) override;
        void OnDownloadFailed(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                              const std::string& appName) override;
        void OnDownloadFinished(int64_t totalBytes, const std::string& fileName,
                                const std::string& appName) override;
        void OnInstalled(const std::string& fileName, const std::string& appName) override;
    };

    /// Loads the express banner, the rewarded video and the full-screen video, in this order.
    void Init();
    /// Builds the banner slot and loads an express banner (always: no check for one already held).
    void LoadExpressBannerAd();
    /// Unless a rewarded video is held: builds the rewarded slot and loads.
    void LoadRewardVideoAd();
    /// Unless a full-screen video is held: builds the full-screen slot and loads.
    void LoadFullScreenVideoAd();
    /// Shows the held banner where the SDK places it (carousel 30 s); nothing when none is held.
    void ShowExpressBannerAd();
    /// The current activity, looked up through the Java bridge once and kept; null on the desktop.
    JavaObject GetActivity();
    /// If a rewarded video is held and cached: stops the music and shows it.
    void ShowRewardedAd();
    /// If a full-screen video is held and cached: stops the music and shows it.
    void ShowInterstitialAd();
    /// True when a full-screen video is held and cached (exactly when ShowInterstitialAd shows it).
    bool InterstitialIsLoaded() const;
    /// The rewarded video is complete: the dispatcher's HandleShowResult().
    void HandleShowResult();
    /// If a banner is held: the SDK's native-ad manager destroys it, and it is forgotten.
    void DisposeBanner();
    /// Forgets the held rewarded video, then LoadRewardVideoAd().
    void DisposeReward();
    /// Forgets the held full-screen video.
    void DisposeVideo();

    // Read by tests.
    const std::shared_ptr<Sdk::RewardVideo>& heldRewardVideo() const { return rewardAd; }
    const std::shared_ptr<Sdk::ExpressAd>& heldBanner() const { return mExpressBannerAd; }

  private:
    /// The ad loader, created on first use; every read asks the SDK for missing permissions.
    std::shared_ptr<Sdk::AdLoader> loader();
    void HandleLoaded();
    void HandleFailedToLoad();
    void HandleRewardedAdClosed();
    void HandleInterstitialAdClosed();
    /// The reload wait: adds up scaled frame time until kReloadWaitSeconds, then LoadRewardVideoAd().
    Routine RewardIsLoad();

    std::shared_ptr<Sdk::RewardVideo> rewardAd;
    std::shared_ptr<Sdk::AdLoader> adNative;
    JavaObject activity;
    std::shared_ptr<Sdk::ExpressAd> mExpressBannerAd;
};

}  // namespace plovane
