/*
 * Imitates an ad SDK with timers and the overlay in place of a real network. A loader settles each
 * load's outcome at the request, waits in the Core's event timer, then gives the listener an error
 * or the ad objects. Showing a video opens it on the AdOverlay, whose callbacks lead back to the
 * video's interaction listener; banners go through the native ad manager. Every listener call
 * passes through Core::Deliver. The component owns the Core and drives overlay and timers from
 * OnFrame, while loaders and videos hold the Core weakly and do nothing once it is gone.
 */
#include "sandbox/sandbox_second_network.h"

#include <cctype>
#include <map>

#include "platform/scene/time.h"
#include "platform/services/device.h"
#include "platform/services/main_thread_queue.h"
#include "sandbox/ad_overlay.h"
#include "sandbox/sandbox_events.h"

namespace plovane {

using Sdk = SecondNetworkSdk;

namespace {
class SandboxNativeAdManager;
}

// State shared by the component, its loaders and its videos. Its address is also the owner key
// passed in the overlay calls below.
struct SandboxSecondNetwork::Core {
    explicit Core(SandboxNetworkDef d) : def(d), events(d.seed) {}
    SandboxNetworkDef def;
    SandboxEvents events;
    MainThreadQueue::Sender sender;  // set at creation, before any event is raised
    std::shared_ptr<SandboxNativeAdManager> nativeAds;
    // MakeAd increments this before use, so the first banner gets ref 1, the next 2, and 0 is
    // never handed out.
    int64_t lastJavaRef = 0;
    int loaders = 0, permissionRequests = 0;
    // Counted for each request that has a listener, whatever the outcome; failed requests
    // overwrite the last slot too.
    int bannerLoads = 0, rewardLoads = 0, fullScreenLoads = 0;
    Sdk::AdSlot lastBannerSlot, lastRewardSlot, lastFullScreenSlot;

    /// A callback of the Java side: it starts on the sandbox thread, which queues it for the main
    /// thread; `callback` runs there during the next frame.
    void Deliver(std::function<void()> callback) {
        events.Raise([this, callback = std::move(callback)]() mutable { sender.Post(std::move(callback)); });
    }
};

namespace {

using Core = SandboxSecondNetwork::Core;

// Error codes of a failed load.
constexpr int kNetworkError = -2;
constexpr int kNoFill = 20001;
constexpr int kBadSlot = 40006;

bool IsSlotCode(const std::string& code) {
    if (code.size() != 9) return false;
    // The cast matters: isdigit is undefined for a negative value, which a byte above 127 becomes
    // where char is signed.
    for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The answer to one load, fixed at the request and carried by value into the timer's closure. The
// code and message are read only when filled is false.
struct LoadOutcome {
    bool filled = false;
    int code = 0;
    std::string message;
    float seconds = 0;
};

// The slot is checked first, then the device, then the fill is drawn, so a bad slot code on an
// offline device reports 40006 and not -2. Those two failures carry 0 seconds and use up no fill
// draw; a no-fill takes as long as a filled load.
LoadOutcome DrawLoad(Core& core, const Sdk::AdSlot& slot) {
    if (!IsSlotCode(slot.codeId)) return {false, kBadSlot, "invalid slot code " + slot.codeId, 0};
    if (!Device::IsNetworkReachable()) return {false, kNetworkError, "network unavailable", 0};
    if (core.events.DrawFill(core.def.fill)) return {true, 0, "", core.def.loadSeconds};
    return {false, kNoFill, "no ad", core.def.loadSeconds};
}

class SandboxExpressAd : public Sdk::ExpressAd {
  public:
    explicit SandboxExpressAd(JavaObject object) : object_(object) {}
    void SetSlideIntervalTime(int32_t milliseconds) override { slideMilliseconds_ = milliseconds; }
    void SetDownloadListener(std::shared_ptr<Sdk::AppDownloadListener> listener) override {
        download_ = std::move(listener);
    }
    JavaObject javaObject() const override { return object_; }

  private:
    JavaObject object_;
    int32_t slideMilliseconds_ = 0;
    std::shared_ptr<Sdk::AppDownloadListener> download_;
};

// Finds the ads made by MakeAd again from the Java references callers pass in. It keeps a plain
// reference to the Core that owns it, since a shared pointer back would be a cycle that frees
// neither.
class SandboxNativeAdManager : public Sdk::NativeAdManager {
  public:
    explicit SandboxNativeAdManager(Core& core) : core_(core) {}

    void ShowExpressBannerAd(JavaObject, JavaObject ad,
                             std::shared_ptr<Sdk::ExpressAdInteractionListener> interaction,
                             std::shared_ptr<Sdk::DislikeListener>) override {
        // The map holds weak pointers, so an ad can be shown only while someone else, such as the
        // load's listener, keeps it. An unknown or released ad is ignored without a callback.
        auto it = ads_.find(ad.ref);
        std::shared_ptr<SandboxExpressAd> express = it == ads_.end() ? nullptr : it->second.lock();
        if (!express) return;
        shown_ = ad;
        AdOverlay::_setBanner(&core_, true);
        if (interaction)
            core_.Deliver([interaction, express] {
                interaction->OnViewRendered(*express, 1080, 40);
                interaction->OnShown(*express);
            });
    }
    void DestroyExpressAd(JavaObject ad) override {
        ads_.erase(ad.ref);
        // Only the banner on show takes the strip down: with ad 2 showing, destroying ad 1 just
        // forgets ad 1.
        if (ad != shown_) return;
        shown_ = {};
        AdOverlay::_setBanner(&core_, false);
    }

    std::shared_ptr<SandboxExpressAd> MakeAd() {
        auto ad = std::make_shared<SandboxExpressAd>(JavaObject{++core_.lastJavaRef});
        ads_[ad->javaObject().ref] = ad;
        return ad;
    }
    JavaObject shown() const { return shown_; }

  private:
    Core& core_;
    std::map<int64_t, std::weak_ptr<SandboxExpressAd>> ads_;
    JavaObject shown_;
};

// A rewarded video, good for one successful Show. It must be owned by a shared_ptr, because Show
// calls shared_from_this.
class SandboxRewardVideo : public Sdk::RewardVideo, public std::enable_shared_from_this<SandboxRewardVideo> {
  public:
    SandboxRewardVideo(std::weak_ptr<Core> core, Sdk::AdSlot slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}

    void SetInteractionListener(std::shared_ptr<Sdk::RewardAdInteractionListener> listener) override {
        interaction_ = std::move(listener);
    }
    void SetDownloadListener(std::shared_ptr<Sdk::AppDownloadListener> listener) override {
        download_ = std::move(listener);
    }
    void Show() override {
        auto core = core_.lock();
        if (!core || shown_) return;
        // The SDK keeps the video on screen alive until it closes.
        AdOverlay::Callbacks callbacks;
        // The overlay's callbacks own the video but hold the Core weakly, so an open ad does not
        // keep a destroyed network alive.
        callbacks.onWatchedToEnd = [video = shared_from_this(), weakCore = core_] {
            auto core = weakCore.lock();
            if (!core) return;
            core->Deliver([video] {
                // The listener is read when the delivery runs, so one set after Show still counts.
                // Completion and reward share one delivery, which fixes their order; an amount or
                // name absent from the load's slot becomes 0 or an empty string.
                if (!video->interaction_) return;
                video->interaction_->OnVideoComplete();
                video->interaction_->OnRewardVerified(true, video->slot_.rewardAmount.value_or(0),
                                                      video->slot_.rewardName.value_or(""));
            });
        };
        // The watched-to-end flag is ignored here: an early close is reported as OnClosed alone,
        // with no skip event.
        callbacks.onClosed = [video = shared_from_this(), weakCore = core_](bool) {
            auto core = weakCore.lock();
            if (core)
                core->Deliver([video] {
                    if (video->interaction_) video->interaction_->OnClosed();
                });
        };
        if (!AdOverlay::_open(core.get(), AdFormat::Rewarded, core->def.rewardedSeconds,
                              std::move(callbacks)))
            return;
        // Set only after the overlay has accepted the video, so a refused Show can be tried again.
        shown_ = true;
        core->Deliver([video = shared_from_this()] {
            if (video->interaction_) video->interaction_->OnShown();
        });
    }

  private:
    std::weak_ptr<Core> core_;
    Sdk::AdSlot slot_;
    std::shared_ptr<Sdk::RewardAdInteractionListener> interaction_;
    std::shared_ptr<Sdk::AppDownloadListener> download_;
    bool shown_ = false;
};

// Lives like the rewarded video, but uses the interstitial countdown and pays no reward.
class SandboxFullScreenVideo : public Sdk::FullScreenVideo,
                               public std::enable_shared_from_this<SandboxFullScreenVideo> {
  public:
    explicit SandboxFullScreenVideo(std::weak_ptr<Core> core) : core_(std::move(core)) {}

    void SetInteractionListener(std::shared_ptr<Sdk::FullScreenAdInteractionListener> listener) override {
        interaction_ = std::move(listener);
    }
    void SetDownloadListener(std::shared_ptr<Sdk::AppDownloadListener> listener) override {
        download_ = std::move(listener);
    }
    void Show() override {
        auto core = core_.lock();
        if (!core || shown_) return;
        // The SDK keeps the video on screen alive until it closes.
        AdOverlay::Callbacks callbacks;
        callbacks.onWatchedToEnd = [video = shared_from_this(), weakCore = core_] {
            auto core = weakCore.lock();
            if (core)
                core->Deliver([video] {
                    if (video->interaction_) video->interaction_->OnVideoComplete();
                });
        };
        callbacks.onClosed = [video = shared_from_this(), weakCore = core_](bool watchedToEnd) {
            auto core = weakCore.lock();
            if (core)
                core->Deliver([video, watchedToEnd] {
                    if (!video->interaction_) return;
                    // Both calls share one delivery, so an early close gives OnVideoSkipped and
                    // then OnClosed; a video watched to the end gives only OnClosed here.
                    if (!watchedToEnd) video->interaction_->OnVideoSkipped();
                    video->interaction_->OnClosed();
                });
        };
        if (!AdOverlay::_open(core.get(), AdFormat::Interstitial, core->def.interstitialSeconds,
                              std::move(callbacks)))
            return;
        shown_ = true;
        core->Deliver([video = shared_from_this()] {
            if (video->interaction_) video->interaction_->OnShown();
        });
    }

  private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<Sdk::FullScreenAdInteractionListener> interaction_;
    std::shared_ptr<Sdk::AppDownloadListener> download_;
    bool shown_ = false;
};

// The three loads follow one pattern: count the request, settle the outcome at once, answer after
// its delay. Losing the network during the wait therefore changes nothing. A null listener or a
// Core that is gone ends the call before it is counted.
class SandboxAdLoader : public Sdk::AdLoader {
  public:
    explicit SandboxAdLoader(std::weak_ptr<Core> core) : core_(std::move(core)) {}

    void LoadExpressBannerAd(const Sdk::AdSlot& slot,
                             std::shared_ptr<Sdk::ExpressAdListener> listener) override {
        auto core = core_.lock();
        if (!core || !listener) return;
        ++core->bannerLoads;
        core->lastBannerSlot = slot;
        LoadOutcome outcome = DrawLoad(*core, slot);
        // The capture is weak because the timer belongs to the Core: a strong pointer would let
        // the Core keep itself alive until the timer ran.
        core->events.After(outcome.seconds, [weakCore = core_, listener, outcome,
                                             count = slot.adCount.value_or(1)] {
            auto core = weakCore.lock();
            if (!core) return;
            if (!outcome.filled) {
                core->Deliver([listener, outcome] { listener->OnLoadError(outcome.code, outcome.message); });
                return;
            }
            std::vector<std::shared_ptr<Sdk::ExpressAd>> ads;
            // An adCount of 3 makes three ads with consecutive refs, and an absent one makes a
            // single ad. Zero or less still reports a load, with an empty list.
            for (int i = 0; i < count; ++i) ads.push_back(core->nativeAds->MakeAd());
            core->Deliver([listener, ads] { listener->OnExpressAdsLoaded(ads); });
        });
    }

    void LoadRewardVideoAd(const Sdk::AdSlot& slot,
                           std::shared_ptr<Sdk::RewardVideoAdListener> listener) override {
        auto core = core_.lock();
        if (!core || !listener) return;
        ++core->rewardLoads;
        core->lastRewardSlot = slot;
        LoadOutcome outcome = DrawLoad(*core, slot);
        core->events.After(outcome.seconds, [weakCore = core_, listener, outcome, slot] {
            auto core = weakCore.lock();
            if (!core) return;
            if (!outcome.filled) {
                core->Deliver([listener, outcome] { listener->OnLoadError(outcome.code, outcome.message); });
                return;
            }
            auto video = std::make_shared<SandboxRewardVideo>(weakCore, slot);
            core->Deliver([listener, video] { listener->OnRewardVideoLoaded(video); });
            // Timed from the load's answer, not from the request: with the default def a video
            // loads after 1 s and reports cached after about 1.5 s.
            core->events.After(core->def.cacheSeconds, [weakCore, listener] {
                if (auto core = weakCore.lock())
                    core->Deliver([listener] { listener->OnRewardVideoCached(); });
            });
        });
    }

    void LoadFullScreenVideoAd(const Sdk::AdSlot& slot,
                               std::shared_ptr<Sdk::FullScreenVideoAdListener> listener) override {
        auto core = core_.lock();
        if (!core || !listener) return;
        ++core->fullScreenLoads;
        core->lastFullScreenSlot = slot;
        LoadOutcome outcome = DrawLoad(*core, slot);
        // The slot is not captured, unlike in the rewarded load, because the video reads no reward
        // from it later.
        core->events.After(outcome.seconds, [weakCore = core_, listener, outcome] {
            auto core = weakCore.lock();
            if (!core) return;
            if (!outcome.filled) {
                core->Deliver([listener, outcome] { listener->OnLoadError(outcome.code, outcome.message); });
                return;
            }
            auto video = std::make_shared<SandboxFullScreenVideo>(weakCore);
            core->Deliver([listener, video] { listener->OnFullScreenVideoLoaded(video); });
            core->events.After(core->def.cacheSeconds, [weakCore, listener] {
                if (auto core = weakCore.lock())
                    core->Deliver([listener] { listener->OnFullScreenVideoCached(); });
            });
        });
    }

  private:
    std::weak_ptr<Core> core_;
};

}  // namespace

SandboxSecondNetwork::SandboxSecondNetwork(SandboxNetworkDef def) : core_(std::make_shared<Core>(def)) {
    core_->nativeAds = std::make_shared<SandboxNativeAdManager>(*core_);
}

// Clears the current SDK only if it is still this one, so a network installed later stays in
// place.
SandboxSecondNetwork::~SandboxSecondNetwork() {
    if (GetOrNull() == this) SetCurrent(nullptr);
}

void SandboxSecondNetwork::OnCreate() {
    // The sender is fetched once, before SetCurrent makes this network reachable, so the queue
    // must already exist.
    if (MainThreadQueue* queue = MainThreadQueue::GetOrNull()) core_->sender = queue->sender();
    SetCurrent(this);
}

void SandboxSecondNetwork::OnFrame() {
    // Unscaled time keeps an ad's countdown at its normal pace while the game's time scale is
    // changed.
    AdOverlay::_advance(core_.get(), Time::Get().unscaledDeltaTime());
    core_->events.Tick();
}

// The Core lives on until the component itself is destroyed, so weak pointers to it still resolve
// here. The overlay and the timers have to be ended explicitly.
void SandboxSecondNetwork::OnDestroy() {
    if (GetOrNull() == this) SetCurrent(nullptr);
    AdOverlay::_withdraw(core_.get());
    core_->events.Clear();
}

std::shared_ptr<Sdk::AdLoader> SandboxSecondNetwork::CreateAdLoader() {
    ++core_->loaders;
    return std::make_shared<SandboxAdLoader>(core_);
}

void SandboxSecondNetwork::RequestPermissionIfNecessary() {
    ++core_->permissionRequests;
}

Sdk::NativeAdManager& SandboxSecondNetwork::nativeAdManager() {
    return *core_->nativeAds;
}

std::thread::id SandboxSecondNetwork::sandboxThreadId() const {
    return core_->events.threadId();
}
int SandboxSecondNetwork::loaderCount() const {
    return core_->loaders;
}
int SandboxSecondNetwork::permissionRequestCount() const {
    return core_->permissionRequests;
}
int SandboxSecondNetwork::bannerLoadCount() const {
    return core_->bannerLoads;
}
int SandboxSecondNetwork::rewardVideoLoadCount() const {
    return core_->rewardLoads;
}
int SandboxSecondNetwork::fullScreenVideoLoadCount() const {
    return core_->fullScreenLoads;
}
const Sdk::AdSlot& SandboxSecondNetwork::lastBannerSlot() const {
    return core_->lastBannerSlot;
}
const Sdk::AdSlot& SandboxSecondNetwork::lastRewardVideoSlot() const {
    return core_->lastRewardSlot;
}
const Sdk::AdSlot& SandboxSecondNetwork::lastFullScreenVideoSlot() const {
    return core_->lastFullScreenSlot;
}
// Becomes null when the shown ad is destroyed through the manager; merely releasing the ad object
// leaves it set.
JavaObject SandboxSecondNetwork::shownBanner() const {
    return core_->nativeAds->shown();
}

}  // namespace plovane
