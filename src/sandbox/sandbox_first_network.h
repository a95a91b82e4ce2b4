// SandboxFirstNetwork: the first ad network as it behaves on the desktop, standing in for the phone's
// SDK. A load answers after the def's latency, fills with the def's probability, and fails at once
// when the device is offline or the ad unit is not of the form "ca-app-pub-<16 digits>/<10 digits>".
// A shown ad goes on the AdOverlay; a rewarded ad earns its reward when watched to the end. Every
// event of a handle is raised on the sandbox's own thread, as the real SDK raises them.
//
// A component: put it on a node kept across loads, after the MainThreadQueue (its main-thread executor
// posts there). It installs itself as FirstNetworkSdk's current SDK while it lives.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/scene/component.h"
#include "platform/sdk/first_network_sdk.h"
#include "sandbox/sandbox_network_def.h"

namespace plovane {

class SandboxFirstNetwork : public Component, public FirstNetworkSdk {
  public:
    struct Core;

    explicit SandboxFirstNetwork(SandboxNetworkDef def = {});
    ~SandboxFirstNetwork() override;

    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void RunOnMainThread(std::function<void()> action) override;
    std::shared_ptr<Banner> CreateBanner(const std::string& adUnitId, AdSize size,
                                         AdPosition position) override;
    std::shared_ptr<Interstitial> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<Rewarded> CreateRewarded(const std::string& adUnitId) override;

    // --- what tests and the front end read ---
    std::thread::id sandboxThreadId() const;
    int initializeCount() const;
    /// Load requests per format so far.
    int bannerLoadCount() const;
    int interstitialLoadCount() const;
    int rewardedLoadCount() const;
    /// The ad unit of the last handle created, per format.
    const std::string& lastBannerUnit() const;
    const std::string& lastInterstitialUnit() const;
    const std::string& lastRewardedUnit() const;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace plovane
