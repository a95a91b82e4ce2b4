/*
 * Each load call builds a slot description and hands it to the shared ad loader with a new
 * listener, and the answer comes back through that listener's callbacks. A loaded callback stores
 * the ad in this component, and for the two videos a later cached callback marks it ready, which
 * the show methods check. Closing a video releases it and asks for the next one, while a banner is
 * shown as soon as it arrives. Listeners and dispatcher calls resolve their target at call time
 * and do nothing when it is gone.
 */
#include "ads/pangolin_manager.h"

#include <cstdio>

#include "ads/ads_manager.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas.h"
#include "ui/audio_manager.h"

namespace plovane {

namespace {

using Sdk = SecondNetworkSdk;

void DebugLog(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}
void ErrorLog(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

void StopMusic() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->StopBackground();
}

/// The settings every slot shares, in the order they are set: after the code id and the express
/// view size come deep links and the image size.
Sdk::AdSlotBuilder& SharedSettings(Sdk::AdSlotBuilder& builder) {
    // Returns the caller's own builder, so each load method can go on chaining the settings of its
    // slot.
    return builder.SetSupportDeepLink(true).SetImageAcceptedSize(1080, 1920);
}

}  // namespace

// --- the adapter ---

std::shared_ptr<Sdk::AdLoader> PangolinManager::loader() {
    // Without the SDK the result is whatever loader was made before, null if none, so each load
    // method tests it. The permission request comes after creation and repeats on each call: an
    // Init() with no video held reaches it three times.
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return adNative;
    if (!adNative) adNative = sdk->CreateAdLoader();
    sdk->RequestPermissionIfNecessary();
    return adNative;
}

// The three loads don't wait for one another. A second call asks for another banner but skips a
// video that is already held.
void PangolinManager::Init() {
    LoadExpressBannerAd();
    LoadRewardVideoAd();
    LoadFullScreenVideoAd();
}

void PangolinManager::LoadExpressBannerAd() {
    Sdk::AdSlotBuilder builder;
    builder.SetCodeId(bannerCode).SetExpressViewAcceptedSize(Canvas::screenSize().x, 40);
    SharedSettings(builder).SetAdCount(1).SetOrientation(Sdk::Orientation::Horizontal);
    // The 1 must match the test in OnExpressAdsLoaded, which ignores an answer whose listener
    // carries another type.
    if (auto native = loader())
        native->LoadExpressBannerAd(builder.Build(), std::make_shared<ExpressAdListener>(this, 1));
}

void PangolinManager::LoadRewardVideoAd() {
    // Held means delivered: a request still under way does not count, because only
    // OnRewardVideoLoaded fills rewardAd. A second call before the answer therefore sends a second
    // request.
    if (rewardAd) return;
    Sdk::AdSlotBuilder builder;
    builder.SetCodeId(rewardCode).SetExpressViewAcceptedSize(400, 80);
    // The reward name and amount only travel with the request. Payment goes through
    // HandleShowResult(), which takes neither.
    SharedSettings(builder)
        .SetRewardName("金币")
        .SetRewardAmount(3)
        .SetUserId("user123")
        .SetMediaExtra("media_extra")
        .SetOrientation(Sdk::Orientation::Horizontal);
    // With no loader nothing is requested, so no callback follows and the reload wait is not
    // started either.
    if (auto native = loader())
        native->LoadRewardVideoAd(builder.Build(), std::make_shared<RewardVideoAdListener>(this));
}

void PangolinManager::LoadFullScreenVideoAd() {
    if (fullScreenVideoAd) return;
    Sdk::AdSlotBuilder builder;
    builder.SetCodeId(fullScreenCode).SetExpressViewAcceptedSize(400, 80);
    SharedSettings(builder).SetOrientation(Sdk::Orientation::Horizontal);
    if (auto native = loader())
        native->LoadFullScreenVideoAd(builder.Build(), std::make_shared<FullScreenVideoAdListener>(this));
}

void PangolinManager::ShowExpressBannerAd() {
    if (!mExpressBannerAd) return;
    Sdk* sdk = Sdk::GetOrNull();
    if (!sdk) return;
    mExpressBannerAd->SetSlideIntervalTime(kBannerSlideMilliseconds);
    // Neither of these two listeners reads its type, so the 0 selects nothing here.
    auto interaction = std::make_shared<ExpressAdInteractionListener>(this, 0);
    auto dislike = std::make_shared<ExpressAdDislikeCallback>(this, 0);
    mExpressBannerAd->SetDownloadListener(std::make_shared<AppDownloadListener>(this));
    // No position: the SDK places the banner.
    sdk->nativeAdManager().ShowExpressBannerAd(GetActivity(), mExpressBannerAd->javaObject(), interaction,
                                               dislike);
}

JavaObject PangolinManager::GetActivity() {
    // Only a non-null activity ends the lookup. While the bridge is absent or yields null, the
    // next call tries again.
    if (!activity.IsNull()) return activity;
    if (JavaBridge* bridge = JavaBridge::GetOrNull())
        activity = bridge->GetStaticObjectField(kPlayerClass, "currentActivity");
    return activity;
}

void PangolinManager::ShowRewardedAd() {
    // Loaded and cached are separate callbacks, so a video can be held and still be refused here.
    // The refusal comes before StopMusic(), so the music plays on when no ad appears.
    if (!rewardAd || !rewardAd->cached) return;
    StopMusic();
    rewardAd->Show();
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ReportAdShown(AdFormat::Rewarded);
}

void PangolinManager::ShowInterstitialAd() {
    // Passing this test also proves fullScreenVideoAd is not null, which the Show() call below
    // relies on.
    if (!InterstitialIsLoaded()) return;
    StopMusic();
    fullScreenVideoAd->Show();
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->ReportAdShown(AdFormat::Interstitial);
}

bool PangolinManager::InterstitialIsLoaded() const {
    // The flag is part of the video, so releasing the video withdraws its readiness too.
    return fullScreenVideoAd && fullScreenVideoAd->cached;
}

void PangolinManager::HandleShowResult() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleShowResult();
}

void PangolinManager::HandleLoaded() {
    // The video is held by now but may not be cached yet, so a ShowRewardedAd() made at this
    // moment can still do nothing.
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleLoaded();
}

void PangolinManager::HandleFailedToLoad() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleFailedToLoad();
    // If the reload fails as well, OnLoadError leads back here and starts the next wait, so the
    // attempts go on without a limit.
    StartRoutine(RewardIsLoad());  // with or without a network
}

void PangolinManager::HandleRewardedAdClosed() {
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleRewardedAdClosed();
    // The release must come before the load, since LoadRewardVideoAd() returns at once while a
    // video is held. The dispatcher was told first, so during its handler the finished video is
    // still held.
    rewardAd.reset();
    LoadRewardVideoAd();
}

void PangolinManager::HandleInterstitialAdClosed() {
    // The order differs from the rewarded close: the old video is released and the next one
    // requested before the dispatcher hears of it.
    fullScreenVideoAd.reset();
    LoadFullScreenVideoAd();
    if (AdsManager* ads = AdsManager::instance.Resolve()) ads->HandleInterstitialAdClosed();
}

void PangolinManager::DisposeBanner() {
    if (!mExpressBannerAd) return;
    // The SDK needs the banner's Java object, so the destroy call precedes the reset. With no SDK
    // the banner is still forgotten.
    if (Sdk* sdk = Sdk::GetOrNull()) sdk->nativeAdManager().DestroyExpressAd(mExpressBannerAd->javaObject());
    mExpressBannerAd.reset();
}

void PangolinManager::DisposeReward() {
    rewardAd.reset();
    LoadRewardVideoAd();
}

void PangolinManager::DisposeVideo() {
    // Unlike DisposeReward(), this requests no replacement; that is left to the next
    // LoadFullScreenVideoAd() call.
    fullScreenVideoAd.reset();
}

Routine PangolinManager::RewardIsLoad() {
    // Scaled frame time: the wait stands still at time scale 0 and runs twice as fast at 2.
    float counter = 0;
    for (;;) {
        const float delta = Time::Get().deltaTime();
        // The delta is counted before it is waited for, and the limit is tested after the wait.
        // With a steady delta of 0.25 the counter reaches 5 on the twentieth pass, and the loop
        // ends once that pass has waited.
        counter += delta;
        co_await WaitSeconds{delta};
        if (counter >= kReloadWaitSeconds) break;
    }
    LoadRewardVideoAd();  // nothing when a video arrived meanwhile
}

// --- listeners: every callback runs on the main thread (the SDK's promise) ---

void PangolinManager::ExpressAdListener::OnLoadError(int, const std::string&) {}

void PangolinManager::ExpressAdListener::OnExpressAdsLoaded(
    const std::vector<std::shared_ptr<Sdk::ExpressAd>>& ads) {
    PangolinManager* p = pangolin.Resolve();
    // The empty check protects the front() call below.
    if (!p || ads.empty() || type != 1) return;
    // Stored before the decision, because both DisposeBanner() and ShowExpressBannerAd() work on
    // the held banner.
    p->mExpressBannerAd = ads.front();  // the others are ignored
    // Loaded while a panel that hid the banner is open: gone, as that hiding would have made it; the
    // panel's ShowBanner loads a new one.
    if (const AdsManager* dispatcher = AdsManager::instance.Resolve();
        dispatcher && !dispatcher->bannerWanted())
        return p->DisposeBanner();
    // Also reached when no dispatcher resolves: the banner is then shown without asking whether it
    // is wanted.
    p->ShowExpressBannerAd();
}

void PangolinManager::ExpressAdInteractionListener::OnViewRendered(Sdk::ExpressAd&, float, float) {}
void PangolinManager::ExpressAdInteractionListener::OnRenderError(Sdk::ExpressAd&, int, const std::string&) {}
void PangolinManager::ExpressAdInteractionListener::OnShown(Sdk::ExpressAd&) {}
void PangolinManager::ExpressAdInteractionListener::OnClicked(Sdk::ExpressAd&) {}
void PangolinManager::ExpressAdInteractionListener::OnClosed(Sdk::ExpressAd&) {}

void PangolinManager::ExpressAdDislikeCallback::OnReasonSelected(int, const std::string&) {
    // Choosing a reason removes the banner and loads no other; cancelling the dialog leaves it in
    // place.
    if (PangolinManager* p = pangolin.Resolve()) p->DisposeBanner();
}
void PangolinManager::ExpressAdDislikeCallback::OnCancelled() {}
void PangolinManager::ExpressAdDislikeCallback::OnRefused() {}

void PangolinManager::RewardVideoAdListener::OnLoadError(int, const std::string&) {
    if (PangolinManager* p = pangolin.Resolve()) p->HandleFailedToLoad();
}

void PangolinManager::RewardVideoAdListener::OnRewardVideoLoaded(std::shared_ptr<Sdk::RewardVideo> video) {
    PangolinManager* p = pangolin.Resolve();
    if (!p || !video) return;
    video->SetInteractionListener(std::make_shared<RewardAdInteractionListener>(pangolin));
    video->SetDownloadListener(std::make_shared<AppDownloadListener>(pangolin));
    // The move empties `video`, so both listeners have to be attached before it. HandleLoaded()
    // follows the store so that the dispatcher finds the video held.
    p->rewardAd = std::move(video);
    p->HandleLoaded();
}

void PangolinManager::RewardVideoAdListener::OnRewardVideoCached() {
    // The callback does not say which video it means, so the flag goes to the one held now, and to
    // none if it was released meanwhile.
    if (PangolinManager* p = pangolin.Resolve(); p && p->rewardAd) p->rewardAd->cached = true;
}

void PangolinManager::RewardVideoAdListener::OnExpressRewardVideoLoaded(std::shared_ptr<Sdk::RewardVideo>) {}

void PangolinManager::RewardAdInteractionListener::OnShown() {}
void PangolinManager::RewardAdInteractionListener::OnVideoBarClicked() {}
void PangolinManager::RewardAdInteractionListener::OnClosed() {
    if (PangolinManager* p = pangolin.Resolve()) p->HandleRewardedAdClosed();
}
// The reward hangs on this callback and not on OnClosed(): if a video closes without it, the
// dispatcher hears only of the closing.
void PangolinManager::RewardAdInteractionListener::OnVideoComplete() {
    if (PangolinManager* p = pangolin.Resolve()) p->HandleShowResult();  // the reward is earned
}
void PangolinManager::RewardAdInteractionListener::OnVideoError() {}
void PangolinManager::RewardAdInteractionListener::OnRewardVerified(bool, int, const std::string&) {}

// A failed full-screen load is not reported and starts no wait, unlike a failed rewarded one.
void PangolinManager::FullScreenVideoAdListener::OnLoadError(int, const std::string&) {}

void PangolinManager::FullScreenVideoAdListener::OnFullScreenVideoLoaded(
    std::shared_ptr<Sdk::FullScreenVideo> video) {
    PangolinManager* p = pangolin.Resolve();
    if (!p || !video) return;
    video->SetInteractionListener(std::make_shared<FullScreenAdInteractionListener>(pangolin));
    video->SetDownloadListener(std::make_shared<AppDownloadListener>(pangolin));
    // Whoever wants to show the video has to ask InterstitialIsLoaded().
    p->fullScreenVideoAd = std::move(video);  // the dispatcher is not told
}

void PangolinManager::FullScreenVideoAdListener::OnFullScreenVideoCached() {
    if (PangolinManager* p = pangolin.Resolve(); p && p->fullScreenVideoAd)
        p->fullScreenVideoAd->cached = true;
}

void PangolinManager::FullScreenVideoAdListener::OnExpressFullScreenVideoLoaded(
    std::shared_ptr<Sdk::FullScreenVideo>) {}

void PangolinManager::FullScreenAdInteractionListener::OnShown() {}
void PangolinManager::FullScreenAdInteractionListener::OnVideoBarClicked() {}
void PangolinManager::FullScreenAdInteractionListener::OnClosed() {
    // Completion and skipping have empty handlers, so it is the closing that brings in the next
    // video.
    if (PangolinManager* p = pangolin.Resolve()) p->HandleInterstitialAdClosed();
}
void PangolinManager::FullScreenAdInteractionListener::OnVideoComplete() {}
void PangolinManager::FullScreenAdInteractionListener::OnVideoSkipped() {}
void PangolinManager::FullScreenAdInteractionListener::OnVideoError() {}

void PangolinManager::AppDownloadListener::OnIdle() {}
// The download callbacks write one fixed line to stderr and change no ad state. The Chinese texts
// say what a tap on the download area does next: pause, resume, download again or open the app.
void PangolinManager::AppDownloadListener::OnDownloadActive(int64_t, int64_t, const std::string&,
                                                            const std::string&) {
    DebugLog("下载中，点击下载区域暂停");
}
void PangolinManager::AppDownloadListener::OnDownloadPaused(int64_t, int64_t, const std::string&,
                                                            const std::string&) {
    DebugLog("下载暂停，点击下载区域继续");
}
void PangolinManager::AppDownloadListener::OnDownloadFailed(int64_t, int64_t, const std::string&,
                                                            const std::string&) {
    // Only logged: a new attempt is left to the user's tap.
    ErrorLog("下载失败，点击下载区域重新下载");
}
void PangolinManager::AppDownloadListener::OnDownloadFinished(int64_t, const std::string&,
                                                              const std::string&) {
    DebugLog("下载完成，点击下载区域重新下载");
}
void PangolinManager::AppDownloadListener::OnInstalled(const std::string&, const std::string&) {
    DebugLog("安装完成，点击下载区域打开");
}

}  // namespace plovane
