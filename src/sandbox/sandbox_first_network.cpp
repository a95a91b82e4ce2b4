/*
 * Plays the part of an ad SDK: handles ask for loads, a seeded draw decides how each ends, and the
 * result arrives through the timetable that OnFrame ticks. Shown ads go to AdOverlay, whose
 * callbacks come back here and are raised as SDK events through SandboxEvents. On the desktop
 * those listeners run on the sandbox thread while the main thread waits, so a listener must not
 * call anything that raises another event; it hands such work to RunOnMainThread.
 */
#include "sandbox/sandbox_first_network.h"

#include <cctype>

#include "platform/scene/time.h"
#include "platform/services/device.h"
#include "platform/services/main_thread_queue.h"
#include "sandbox/ad_overlay.h"
#include "sandbox/sandbox_events.h"

namespace plovane {

// Owned by the network and held weakly by the ad handles, so a handle the game keeps after the
// network is gone finds it expired and does nothing. Its address is also the owner tag given to
// AdOverlay.
struct SandboxFirstNetwork::Core {
    explicit Core(SandboxNetworkDef d) : def(d), events(d.seed) {}
    SandboxNetworkDef def;
    SandboxEvents events;
    MainThreadQueue::Sender sender;  // set at creation, before any event is raised
    int initializeCount = 0;
    int bannerLoads = 0, interstitialLoads = 0, rewardedLoads = 0;
    std::string lastBannerUnit, lastInterstitialUnit, lastRewardedUnit;
};

namespace {

using Core = SandboxFirstNetwork::Core;
using Sdk = FirstNetworkSdk;

// Error codes of a failed load.
constexpr int kInvalidRequest = 1;
constexpr int kNetworkError = 2;
constexpr int kNoFill = 3;

// The index is checked before the character is read, so a short text gives false. The cast is
// needed because isdigit is undefined for negative char values.
bool IsDigits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

/// "ca-app-pub-" 16 digits "/" 10 digits, as the network hands them out.
bool IsAdUnit(const std::string& unit) {
    const std::string prefix = "ca-app-pub-";
    // The prefix has 11 characters, so a valid unit has 38: digits at 11 to 26, the slash at 27,
    // digits from 28 on. The length test comes first, which keeps the index of the slash in range.
    return unit.size() == prefix.size() + 16 + 1 + 10 && unit.rfind(prefix, 0) == 0 &&
           IsDigits(unit, prefix.size(), 16) && unit[prefix.size() + 16] == '/' &&
           IsDigits(unit, prefix.size() + 17, 10);
}

/// How a load ends, decided when it is asked for: after the latency, or at once when it cannot go out.
struct LoadOutcome {
    bool filled = false;
    Sdk::AdError error;
    float seconds = 0;
};

// A malformed unit or a missing network returns before the draw, so such loads do not advance the
// seeded sequence. Their delay of 0 still means a later Tick, not a result inside LoadAd.
LoadOutcome DrawLoad(Core& core, const std::string& unit) {
    if (!IsAdUnit(unit)) return {false, {kInvalidRequest, "invalid ad unit " + unit}, 0};
    if (!Device::IsNetworkReachable()) return {false, {kNetworkError, "network error"}, 0};
    if (core.events.DrawFill(core.def.fill)) return {true, {}, core.def.loadSeconds};
    return {false, {kNoFill, "no fill"}, core.def.loadSeconds};
}

class SandboxBanner : public Sdk::Banner, public std::enable_shared_from_this<SandboxBanner> {
  public:
    SandboxBanner(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void LoadAd(const Sdk::AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        ++core->bannerLoads;
        LoadOutcome outcome = DrawLoad(*core, unit_);
        // Held weakly, unlike the full-screen ads: a banner released during the latency is simply
        // dropped. A load without fill leaves the earlier state as it was.
        core->events.After(outcome.seconds, [self = weak_from_this(), filled = outcome.filled] {
            if (auto banner = self.lock(); banner && filled && !banner->destroyed_) {
                banner->loaded_ = true;
                banner->Update();
            }
        });
    }
    // Called before the load has landed, this only clears the flag, and the strip appears when the
    // load does. hidden_ starts false, so a loaded banner appears even without Show.
    void Show() override {
        hidden_ = false;
        Update();
    }
    void Hide() override {
        hidden_ = true;
        Update();
    }
    void Destroy() override {
        destroyed_ = true;
        Update();
    }

  private:
    void Update() {
        if (auto core = core_.lock()) AdOverlay::_setBanner(core.get(), loaded_ && !hidden_ && !destroyed_);
    }
    std::weak_ptr<Core> core_;
    std::string unit_;
    bool loaded_ = false, hidden_ = false, destroyed_ = false;
};

class SandboxInterstitial : public Sdk::Interstitial,
                            public std::enable_shared_from_this<SandboxInterstitial> {
  public:
    SandboxInterstitial(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void LoadAd(const Sdk::AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        ++core->interstitialLoads;
        LoadOutcome outcome = DrawLoad(*core, unit_);
        // The SDK keeps a handle it loads, even when the game lets go of it.
        core->events.After(outcome.seconds, [ad = shared_from_this(), filled = outcome.filled] {
            // No event tells how an interstitial load ended; the caller polls IsLoaded. An ad
            // destroyed during the latency stays unloaded.
            if (filled && !ad->destroyed_) ad->loaded_ = true;
        });
    }
    // shown_ is never reset, so a handle can be shown once, even if it is loaded again.
    bool IsLoaded() const override { return loaded_ && !shown_ && !destroyed_; }
    void Show() override {
        auto core = core_.lock();
        if (!core || !IsLoaded()) return;
        // The SDK keeps the ad on screen alive until it closes.
        AdOverlay::Callbacks callbacks;
        callbacks.onClosed = [ad = shared_from_this(), weakCore = core_](bool) {
            auto core = weakCore.lock();
            if (core) core->events.Raise([ad] { ad->onAdClosed.Raise(); });
        };
        // When another ad is on screen _open refuses, shown_ stays false and this ad can still be
        // shown later.
        if (AdOverlay::_open(core.get(), AdFormat::Interstitial, core->def.interstitialSeconds,
                             std::move(callbacks)))
            shown_ = true;
    }
    // Does not take an ad already on screen off it; that ad still closes through the overlay and
    // raises onAdClosed.
    void Destroy() override { destroyed_ = true; }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
    bool loaded_ = false, shown_ = false, destroyed_ = false;
};

class SandboxRewarded : public Sdk::Rewarded, public std::enable_shared_from_this<SandboxRewarded> {
  public:
    SandboxRewarded(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void LoadAd(const Sdk::AdRequest&) override {
        auto core = core_.lock();
        if (!core) return;
        ++core->rewardedLoads;
        LoadOutcome outcome = DrawLoad(*core, unit_);
        // The SDK keeps a handle it loads, even when the game lets go of it.
        core->events.After(outcome.seconds, [ad = shared_from_this(), weakCore = core_, outcome] {
            // The closure lies in the core's own timetable, so a strong pointer there would make
            // the core keep itself alive.
            auto core = weakCore.lock();
            if (!core) return;
            if (outcome.filled) {
                // Set before the event is raised, so a listener that asks IsLoaded gets true.
                ad->loaded_ = true;
                core->events.Raise([ad] { ad->onAdLoaded.Raise(); });
            } else {
                core->events.Raise([ad, error = outcome.error] { ad->onAdFailedToLoad.Raise(error); });
            }
        });
    }
    bool IsLoaded() const override { return loaded_ && !shown_; }
    void Show() override {
        auto core = core_.lock();
        if (!core || !IsLoaded()) return;
        // The SDK keeps the ad on screen alive until it closes.
        AdOverlay::Callbacks callbacks;
        // Runs when the countdown ends, before the ad can close as watched. An ad closed early
        // therefore raises onAdClosed without a reward, and onClosed can ignore its flag.
        callbacks.onWatchedToEnd = [ad = shared_from_this(), weakCore = core_] {
            auto core = weakCore.lock();
            if (core) core->events.Raise([ad] { ad->onUserEarnedReward.Raise({"coins", 10}); });
        };
        callbacks.onClosed = [ad = shared_from_this(), weakCore = core_](bool) {
            auto core = weakCore.lock();
            if (core) core->events.Raise([ad] { ad->onAdClosed.Raise(); });
        };
        if (!AdOverlay::_open(core.get(), AdFormat::Rewarded, core->def.rewardedSeconds,
                              std::move(callbacks)))
            return;
        shown_ = true;
        // Raised only once the overlay has accepted the ad. The countdown moves only in OnFrame,
        // so the opening is heard before any reward.
        core->events.Raise([ad = shared_from_this()] { ad->onAdOpening.Raise(); });
    }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
    bool loaded_ = false, shown_ = false;
};

}  // namespace

SandboxFirstNetwork::SandboxFirstNetwork(SandboxNetworkDef def) : core_(std::make_shared<Core>(def)) {}

SandboxFirstNetwork::~SandboxFirstNetwork() {
    // Only the current network clears the entry, so one that has since taken its place stays
    // registered.
    if (GetOrNull() == this) SetCurrent(nullptr);
}

void SandboxFirstNetwork::OnCreate() {
    // The sender is fetched only here, so the main-thread queue must exist before this component
    // is created for RunOnMainThread to reach it.
    if (MainThreadQueue* queue = MainThreadQueue::GetOrNull()) core_->sender = queue->sender();
    SetCurrent(this);
}

void SandboxFirstNetwork::OnFrame() {
    // Unscaled time keeps the countdown running while the game's time scale is 0. Counting down
    // before Tick means an ad opened by work in Tick does not lose the current frame's time.
    AdOverlay::_advance(core_.get(), Time::Get().unscaledDeltaTime());
    core_->events.Tick();
}

void SandboxFirstNetwork::OnDestroy() {
    if (GetOrNull() == this) SetCurrent(nullptr);
    // Withdrawing and clearing also release the ad handles captured by the overlay callbacks and
    // pending loads; those loads end without an event.
    AdOverlay::_withdraw(core_.get());
    core_->events.Clear();
}

void SandboxFirstNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    ++core_->initializeCount;
    core_->events.After(0, [weakCore = std::weak_ptr<Core>(core_), onComplete = std::move(onComplete)] {
        // Capturing by reference works because Raise returns only after the closure has run.
        if (auto core = weakCore.lock(); core && onComplete)
            core->events.Raise([&onComplete] { onComplete(InitializationStatus{}); });
    });
}

void SandboxFirstNetwork::RunOnMainThread(std::function<void()> action) {
    core_->sender.Post(std::move(action));
}

// Size and position are ignored, and the unit is not checked here: a malformed one fails at
// LoadAd.
std::shared_ptr<FirstNetworkSdk::Banner> SandboxFirstNetwork::CreateBanner(const std::string& adUnitId,
                                                                           AdSize, AdPosition) {
    core_->lastBannerUnit = adUnitId;
    return std::make_shared<SandboxBanner>(core_, adUnitId);
}

std::shared_ptr<FirstNetworkSdk::Interstitial> SandboxFirstNetwork::CreateInterstitial(
    const std::string& adUnitId) {
    core_->lastInterstitialUnit = adUnitId;
    return std::make_shared<SandboxInterstitial>(core_, adUnitId);
}

std::shared_ptr<FirstNetworkSdk::Rewarded> SandboxFirstNetwork::CreateRewarded(const std::string& adUnitId) {
    core_->lastRewardedUnit = adUnitId;
    return std::make_shared<SandboxRewarded>(core_, adUnitId);
}

// In the browser no thread is started, so this is the default id that stands for no thread.
std::thread::id SandboxFirstNetwork::sandboxThreadId() const {
    return core_->events.threadId();
}
int SandboxFirstNetwork::initializeCount() const {
    return core_->initializeCount;
}
// Counts loads asked for, including those that fail on the unit, the network or the fill.
int SandboxFirstNetwork::bannerLoadCount() const {
    return core_->bannerLoads;
}
int SandboxFirstNetwork::interstitialLoadCount() const {
    return core_->interstitialLoads;
}
int SandboxFirstNetwork::rewardedLoadCount() const {
    return core_->rewardedLoads;
}
// The unit of the last handle created, loaded or not. The reference points into the core, so the
// next CreateBanner changes its text.
const std::string& SandboxFirstNetwork::lastBannerUnit() const {
    return core_->lastBannerUnit;
}
const std::string& SandboxFirstNetwork::lastInterstitialUnit() const {
    return core_->lastInterstitialUnit;
}
const std::string& SandboxFirstNetwork::lastRewardedUnit() const {
    return core_->lastRewardedUnit;
}

}  // namespace plovane
