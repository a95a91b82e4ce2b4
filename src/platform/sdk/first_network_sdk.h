// FirstNetworkSdk: the first ad network's SDK, as the game uses it. One process-wide instance (the
// phone's SDK, or the sandbox network on the desktop) installs itself as current.
//
// Threads: the SDK may raise the events of its ad handles on a thread of its own. Handlers must not
// touch game state there; they hand their work to RunOnMainThread, the SDK's main-thread executor.
// Every other operation is called on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plovane {

class FirstNetworkSdk {
  public:
    /// An event of an ad handle: handlers subscribe on the main thread; the SDK raises it on any thread.
    template <class... Args>
    class Event {
      public:
        /// Adds `handler` after the others; it stays for the life of the handle.
        void Subscribe(std::function<void(Args...)> handler) {
            std::lock_guard lock(mutex_);
            handlers_.push_back(std::move(handler));
        }
        /// Calls every handler, in subscription order (SDK side).
        void Raise(Args... args) const {
            std::vector<std::function<void(Args...)>> handlers;
            {
                std::lock_guard lock(mutex_);
                handlers = handlers_;
            }
            for (auto& handler : handlers) handler(args...);
        }
        int handlerCount() const {
            std::lock_guard lock(mutex_);
            return int(handlers_.size());
        }

      private:
        mutable std::mutex mutex_;
        std::vector<std::function<void(Args...)>> handlers_;
    };

    /// What initialisation reports; the game ignores it.
    struct InitializationStatus {
        bool ready = true;
    };
    /// A default request: no keywords, no targeting, no extras.
    struct AdRequest {};
    /// The smart banner size: the full screen width, the height the SDK chooses.
    struct AdSize {
        int width = -1;   // pixels; -1: the full screen width
        int height = -1;  // pixels; -1: the SDK's choice
        static AdSize SmartBanner() { return {}; }
    };
    enum class AdPosition : int32_t { Top = 0, Bottom = 1 };
    struct AdError {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string type;
        double amount = 0;
    };

    /// A banner: appears at its position by itself once loaded, until hidden or destroyed.
    class Banner {
      public:
        virtual ~Banner() = default;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual void Show() = 0;
        virtual void Hide() = 0;
        virtual void Destroy() = 0;
    };

    class Interstitial {
      public:
        virtual ~Interstitial() = default;
        Event<> onAdClosed;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual bool IsLoaded() const = 0;
        virtual void Show() = 0;
        virtual void Destroy() = 0;
    };

    class Rewarded {
      public:
        virtual ~Rewarded() = default;
        Event<> onAdLoaded;
        Event<AdError> onAdFailedToLoad;
        Event<> onAdOpening;  // the ad starts to show
        Event<Reward> onUserEarnedReward;
        Event<> onAdClosed;
        virtual void LoadAd(const AdRequest& request) = 0;
        virtual bool IsLoaded() const = 0;
        virtual void Show() = 0;
    };

    virtual ~FirstNetworkSdk() = default;

    /// The SDK installed in the current engine, or null (also with no engine).
    static FirstNetworkSdk* GetOrNull();
    /// Installs `sdk` in the current engine (not owned; null uninstalls; with no engine, nothing). The
    /// implementation uninstalls itself before it goes.
    static void SetCurrent(FirstNetworkSdk* sdk);

    /// Starts the SDK; `onComplete` runs on the SDK's thread once it is ready.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    /// The main-thread executor: `action` runs on the game's main thread during the next frame.
    /// Safe to call from any thread; dropped once the game is shutting down.
    virtual void RunOnMainThread(std::function<void()> action) = 0;
    virtual std::shared_ptr<Banner> CreateBanner(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) = 0;
    virtual std::shared_ptr<Interstitial> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<Rewarded> CreateRewarded(const std::string& adUnitId) = 0;
};

}  // namespace plovane
