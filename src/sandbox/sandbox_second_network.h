// SandboxSecondNetwork: the second ad network as it behaves on the desktop, standing in for the
// phone's SDK. A load answers after the def's latency and fills with the def's probability; it fails
// at once when the device is offline or the slot code is not 9 decimal digits. A loaded video reports
// itself cached after the def's cache time. Shown videos go on the AdOverlay (a rewarded video is
// complete when watched to the end); a shown express banner is the overlay's bottom strip. Each
// callback starts on the sandbox's own thread (the SDK's Java side), which queues it for the main
// thread, where the listener runs during the next frame.
//
// A component: put it on a node kept across loads, after the MainThreadQueue. It installs itself as
// SecondNetworkSdk's current SDK while it lives.
#pragma once

#include <memory>
#include <thread>

#include "platform/scene/component.h"
#include "platform/sdk/second_network_sdk.h"
#include "sandbox/sandbox_network_def.h"

namespace plovane {

class SandboxSecondNetwork : public Component, public SecondNetworkSdk {
  public:
    struct Core;

    explicit SandboxSecondNetwork(SandboxNetworkDef def = {});
    ~SandboxSecondNetwork() override;

    std::shared_ptr<AdLoader> CreateAdLoader() override;
    void RequestPermissionIfNecessary() override;
    NativeAdManager& nativeAdManager() override;

    // --- what tests and the front end read ---
    std::thread::id sandboxThreadId() const;
    int loaderCount() const;
    int permissionRequestCount() const;
    /// Load requests per format so far, and the slot of the last one.
    int bannerLoadCount() const;
    int rewardVideoLoadCount() const;
    int fullScreenVideoLoadCount() const;
    const AdSlot& lastBannerSlot() const;
    const AdSlot& lastRewardVideoSlot() const;
    const AdSlot& lastFullScreenVideoSlot() const;
    /// The Java object of the express banner on show, or null.
    JavaObject shownBanner() const;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace plovane
