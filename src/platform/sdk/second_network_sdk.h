// SecondNetworkSdk: the second ad network's SDK, as the game uses it: an ad loader that loads with an
// ad slot and a listener object, listener interfaces whose callbacks the SDK calls, the native-ad
// manager that shows and destroys express banners, and the video handles. One process-wide instance
// (the phone's SDK, or the sandbox network on the desktop) installs itself as current.
//
// Threads: the SDK's events start on its own (Java) side; the SDK queues each callback and runs it on
// the game's main thread during a frame, so listeners may touch game state. Every operation is called
// on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/java_bridge.h"

namespace plovane {

class SecondNetworkSdk {
  public:
    enum class Orientation : int32_t { Vertical = 0, Horizontal = 1 };

    /// What to load: built with AdSlotBuilder; settings never made stay empty.
    struct AdSlot {
        std::string codeId;  // the slot code, 9 decimal digits
        std::optional<float> expressViewWidth, expressViewHeight;
        std::optional<bool> supportDeepLink;
        std::optional<int32_t> imageWidth, imageHeight;
        std::optional<int32_t> adCount;
        std::optional<std::string> rewardName;
        std::optional<int32_t> rewardAmount;
        std::optional<std::string> userId;
        std::optional<std::string> mediaExtra;
        std::optional<Orientation> orientation;
    };

    class AdSlotBuilder {
      public:
        AdSlotBuilder& SetCodeId(std::string code) {
            slot_.codeId = std::move(code);
            return *this;
        }
        AdSlotBuilder& SetExpressViewAcceptedSize(float width, float height) {
            slot_.expressViewWidth = width;
            slot_.expressViewHeight = height;
            return *this;
        }
        AdSlotBuilder& SetSupportDeepLink(bool on) {
            slot_.supportDeepLink = on;
            return *this;
        }
        AdSlotBuilder& SetImageAcceptedSize(int32_t width, int32_t height) {
            slot_.imageWidth = width;
            slot_.imageHeight = height;
            return *this;
        }
        AdSlotBuilder& SetAdCount(int32_t count) {
            slot_.adCount = count;
            return *this;
        }
        AdSlotBuilder& SetRewardName(std::string name) {
            slot_.rewardName = std::move(name);
            return *this;
        }
        AdSlotBuilder& SetRewardAmount(int32_t amount) {
            slot_.rewardAmount = amount;
            return *this;
        }
        AdSlotBuilder& SetUserId(std::string id) {
            slot_.userId = std::move(id);
            return *this;
        }
        AdSlotBuilder& SetMediaExtra(std::string extra) {
            slot_.mediaExtra = std::move(extra);
            return *this;
        }
        AdSlotBuilder& SetOrientation(Orientation orientation) {
            slot_.orientation = orientation;
            return *this;
        }
        AdSlot Build() const { return slot_; }

      private:
        AdSlot slot_;
    };

    class ExpressAd;

    // --- listener interfaces, callbacks in the order of their slots ---
    class AppDownloadListener {
      public:
        virtual ~AppDownloadListener() = default;
        virtual void OnIdle() = 0;
        virtual void OnDownloadActive(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                      const std::string& appName) = 0;
        virtual void OnDownloadPaused(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                      const std::string& appName) = 0;
        virtual void OnDownloadFailed(int64_t totalBytes, int64_t currBytes, const std::string& fileName,
                                      const std::string& appName) = 0;
        virtual void OnDownloadFinished(int64_t totalBytes, const std::string& fileName,
                                        const std::string& appName) = 0;
        virtual void OnInstalled(const std::string& fileName, const std::string& appName) = 0;
    };

    class ExpressAdListener {
      public:
        virtual ~ExpressAdListener() = default;
        virtual void OnLoadError(int code, const std::string& message) = 0;
        virtual void OnExpressAdsLoaded(const std::vector<std::shared_ptr<ExpressAd>>& ads) = 0;
    };

    class ExpressAdInteractionListener {
      public:
        virtual ~ExpressAdInteractionListener() = default;
        virtual void OnViewRendered(ExpressAd& ad, float width, float height) = 0;
        virtual void OnRenderError(ExpressAd& ad, int code, const std::string& message) = 0;
        virtual void OnShown(ExpressAd& ad) = 0;
        virtual void OnClicked(ExpressAd& ad) = 0;
        virtual void OnClosed(ExpressAd& ad) = 0;
    };

    class DislikeListener {
      public:
        virtual ~DislikeListener() = default;
        /// The user chose a dislike reason.
        virtual void OnReasonSelected(int index, const std::string& reason) = 0;
        virtual void OnCancelled() = 0;
        virtual void OnRefused() = 0;
    };

    class RewardVideo;
    class FullScreenVideo;

    class RewardVideoAdListener {
      public:
        virtual ~RewardVideoAdListener() = default;
        virtual void OnLoadError(int code, const std::string& message) = 0;
        virtual void OnRewardVideoLoaded(std::shared_ptr<RewardVideo> video) = 0;
        virtual void OnRewardVideoCached() = 0;
        virtual void OnExpressRewardVideoLoaded(std::shared_ptr<RewardVideo> video) = 0;
    };

    class RewardAdInteractionListener {
      public:
        virtual ~RewardAdInteractionListener() = default;
        virtual void OnShown() = 0;
        virtual void OnVideoBarClicked() = 0;
        virtual void OnClosed() = 0;
        virtual void OnVideoComplete() = 0;
        virtual void OnVideoError() = 0;
        virtual void OnRewardVerified(bool rewardVerify, int rewardAmount, const std::string& rewardName) = 0;
    };

    class FullScreenVideoAdListener {
      public:
        virtual ~FullScreenVideoAdListener() = default;
        virtual void OnLoadError(int code, const std::string& message) = 0;
        virtual void OnFullScreenVideoLoaded(std::shared_ptr<FullScreenVideo> video) = 0;
        virtual void OnFullScreenVideoCached() = 0;
        virtual void OnExpressFullScreenVideoLoaded(std::shared_ptr<FullScreenVideo> video) = 0;
    };

    class FullScreenAdInteractionListener {
      public:
        virtual ~FullScreenAdInteractionListener() = default;
        virtual void OnShown() = 0;
        virtual void OnVideoBarClicked() = 0;
        virtual void OnClosed() = 0;
        virtual void OnVideoComplete() = 0;
        virtual void OnVideoSkipped() = 0;
        virtual void OnVideoError() = 0;
    };

    // --- handles ---
    class ExpressAd {
      public:
        virtual ~ExpressAd() = default;
        /// The carousel interval of a banner, milliseconds.
        virtual void SetSlideIntervalTime(int32_t milliseconds) = 0;
        virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> listener) = 0;
        /// The ad's Java object, which the native-ad manager shows and destroys.
        virtual JavaObject javaObject() const = 0;
    };

    class RewardVideo {
      public:
        virtual ~RewardVideo() = default;
        bool cached = false;  // the game's flag: set when the SDK reports the video cached
        virtual void SetInteractionListener(std::shared_ptr<RewardAdInteractionListener> listener) = 0;
        virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> listener) = 0;
        virtual void Show() = 0;
    };

    class FullScreenVideo {
      public:
        virtual ~FullScreenVideo() = default;
        bool cached = false;  // the game's flag: set when the SDK reports the video cached
        virtual void SetInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> listener) = 0;
        virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> listener) = 0;
        virtual void Show() = 0;
    };

    class AdLoader {
      public:
        virtual ~AdLoader() = default;
        virtual void LoadExpressBannerAd(const AdSlot& slot, std::shared_ptr<ExpressAdListener> listener) = 0;
        virtual void LoadRewardVideoAd(const AdSlot& slot,
                                       std::shared_ptr<RewardVideoAdListener> listener) = 0;
        virtual void LoadFullScreenVideoAd(const AdSlot& slot,
                                           std::shared_ptr<FullScreenVideoAdListener> listener) = 0;
    };

    /// The SDK's single native-ad manager.
    class NativeAdManager {
      public:
        virtual ~NativeAdManager() = default;
        /// Shows an express banner where the SDK places it.
        virtual void ShowExpressBannerAd(JavaObject activity, JavaObject ad,
                                         std::shared_ptr<ExpressAdInteractionListener> interaction,
                                         std::shared_ptr<DislikeListener> dislike) = 0;
        virtual void DestroyExpressAd(JavaObject ad) = 0;
    };

    virtual ~SecondNetworkSdk() = default;

    /// The SDK installed in the current engine, or null (also with no engine).
    static SecondNetworkSdk* GetOrNull();
    /// Installs `sdk` in the current engine (not owned; null uninstalls; with no engine, nothing). The
    /// implementation uninstalls itself before it goes.
    static void SetCurrent(SecondNetworkSdk* sdk);

    virtual std::shared_ptr<AdLoader> CreateAdLoader() = 0;
    /// Asks the user for the runtime permissions the SDK lacks, if any.
    virtual void RequestPermissionIfNecessary() = 0;
    virtual NativeAdManager& nativeAdManager() = 0;
};

}  // namespace plovane
