// The first network's adapter against its sandbox: load, show and reload cycles, threads, reload waits.
#include "ads/google_ad_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ads/ads_fixture.h"
#include "ads/fake_controllers.h"
#include "platform/scene/time.h"

namespace plovane {
namespace {

using test::HandBackLog;

// Each test builds its own engine through AdsFixture and drives the first network's adapter by
// frames. Pass start = false when something must be set, or the banner hidden, before the ad
// manager is configured; the test then calls Start() or CreateForGame itself.
struct GoogleFixture : test::AdsFixture {
    AdsManager* ads = nullptr;
    GoogleAdManager* google = nullptr;

    explicit GoogleFixture(SandboxNetworkDef def = {}, bool start = true) : AdsFixture(def) {
        // The log is static and outlives a fixture, so entries of an earlier test or loop pass
        // must go. Reset also stores the calling thread as the main one, which onMainThread is
        // later compared with.
        HandBackLog::Reset();
        // The fake HUD registers the Skip payout and the HUD's button refresh; without it no
        // "SkipLevel" could reach the log.
        engine->scenes().activeScene()->CreateRoot("Canvas")->AddComponent<test::FakeHud>();
        if (start) Start();
    }
    // A separate void method because ASSERT_TRUE returns from the function it stands in, which a
    // constructor does not allow. A failure here ends Start, not the test that called it.
    void Start() {
        ads = AdsManager::CreateForGame({});  // no host: the first network
        google = ads->adMob.Resolve();
        Frames(1);
        ASSERT_TRUE(ads->isConfigured());
    }
};

TEST(GoogleAdManager, LoadsInterstitialAndRewardedAtOnceAndTheBannerOnceTheSdkIsReady) {
    GoogleFixture fx;
    EXPECT_EQ(fx.first->initializeCount(), 1);
    EXPECT_EQ(fx.first->interstitialLoadCount(), 1);
    EXPECT_EQ(fx.first->rewardedLoadCount(), 1);
    EXPECT_EQ(fx.google->bannerView, nullptr) << "the banner waits for the SDK";
    // With the frame in Start this makes four, enough for the SDK to report ready and the banner
    // to be requested; other tests here rely on the same four.
    fx.Frames(3);
    ASSERT_NE(fx.google->bannerView, nullptr);
    EXPECT_EQ(fx.first->bannerLoadCount(), 1);
    EXPECT_FALSE(AdOverlay::bannerShown());
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 2)) << "a loaded banner shows by itself";

    fx.ads->HideBanner();
    EXPECT_FALSE(AdOverlay::bannerShown());
    fx.ads->ShowBanner();
    EXPECT_TRUE(AdOverlay::bannerShown());

    // A second request destroys the banner held before creating the new one.
    fx.google->RequestBannerAd();
    // The new banner still has to load, so the overlay is empty at this point; a banner still
    // shown would be the old one left behind.
    EXPECT_FALSE(AdOverlay::bannerShown());
    EXPECT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 2));
    EXPECT_EQ(fx.first->bannerLoadCount(), 2);
}

TEST(GoogleAdManager, ABannerThatLoadsWhileAPanelHidItWaitsForThePanelToClose) {
    // Not started by the constructor, since Start runs the frame that configures the manager and
    // HideBanner has to come before it.
    GoogleFixture fx({}, false);
    fx.ads = AdsManager::CreateForGame({});
    fx.ads->HideBanner();  // the skin shop opened before the network was chosen
    fx.Frames(4);
    ASSERT_TRUE(fx.ads->isConfigured());
    ASSERT_NE(fx.ads->adMob.Resolve()->bannerView, nullptr);
    // The two seconds are expected to run out. The first test sees an unhidden banner appear
    // within the same time, so its absence here comes from the hiding and not from slow loading.
    EXPECT_FALSE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 2)) << "not over the shop's buttons";
    fx.ads->ShowBanner();  // the shop closes
    EXPECT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 2));
}

TEST(GoogleAdManager, PicksTestOrProductionAdUnitsWhenItCreatesEachHandle) {
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "test units");
        GoogleFixture fx({}, false);
        // Set before CreateForGame, because the flag is read when the ad handles are created. Each
        // pass has its own fixture, so the value of one pass does not leak into the next.
        Config::adIsRelease = release;
        AdsManagerDef def;
        def.admobBannerUnit = "ca-app-pub-1111111111111111/2222222222";
        def.admobInterstitialUnit = "ca-app-pub-1111111111111111/3333333333";
        def.admobRewardedUnit = "ca-app-pub-1111111111111111/4444444444";
        AdsManager::CreateForGame(def);
        fx.Frames(4);
        EXPECT_EQ(fx.first->lastBannerUnit(),
                  release ? def.admobBannerUnit : "ca-app-pub-3940256099942544/6300978111");
        EXPECT_EQ(fx.first->lastInterstitialUnit(),
                  release ? def.admobInterstitialUnit : "ca-app-pub-3940256099942544/1033173712");
        EXPECT_EQ(fx.first->lastRewardedUnit(),
                  release ? def.admobRewardedUnit : "ca-app-pub-3940256099942544/5224354917");
    }
}

TEST(GoogleAdManager, HandsEverySdkEventFromTheSandboxThreadToTheMainThread) {
    GoogleFixture fx;
    // Atomic because the sandbox thread writes it while the main thread reads it.
    std::atomic<bool> raisedOffMain{false};
    // Subscribed while the first load is still under way, so the handler catches that load's
    // event. It runs on the raising thread, so it only stores a flag; the main thread's id is
    // captured by value.
    fx.google->rewardedAd->onAdLoaded.Subscribe(
        [&, main = fx.mainThread] { raisedOffMain = std::this_thread::get_id() != main; });
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->isLoaded; }, 3));
    EXPECT_TRUE(raisedOffMain) << "the sandbox raises its events on its own thread";
    EXPECT_NE(fx.first->sandboxThreadId(), fx.mainThread);
    fx.ads->ShowRewardedAd(RewardAdType::Skip);
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::closeButtonShown(); }, 10));
    // The end of the ad is reported from the sandbox thread, so frames must run for the
    // main-thread queue to pass it on before the close.
    fx.Frames(2);
    AdOverlay::Close();
    fx.Frames(2);
    ASSERT_FALSE(HandBackLog::calls.empty());
    EXPECT_EQ(HandBackLog::Names().back(), "SkipLevel");
    for (auto& c : HandBackLog::calls) EXPECT_TRUE(c.onMainThread) << c.what;
}

TEST(GoogleAdManager, RunsTheRewardedCycleAndRequestsANewAdAfterEachClose) {
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "watched to the end" : "closed early");
        SandboxNetworkDef def;
        def.rewardedSeconds = 3;  // over before the reload wait that the opening started
        GoogleFixture fx(def);
        ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->isLoaded; }, 3));
        // Kept to compare with the handle held after the close, which must be a different one.
        auto shown = fx.google->rewardedAd;
        fx.ads->ShowRewardedAd(RewardAdType::Skip);
        fx.Frames(2);
        EXPECT_FALSE(fx.ads->isLoaded) << "the ad buttons go off while the ad is on screen";
        if (toTheEnd) {
            ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::closeButtonShown(); }, 10));
        }
        fx.Frames(2);
        EXPECT_EQ(fx.ads->isFinish, toTheEnd);
        // Counted right before the close, so the one extra load below can be put down to the close
        // itself and not to the wait begun at the opening.
        const int loadsBeforeClose = fx.first->rewardedLoadCount();
        AdOverlay::Close();
        fx.Frames(2);
        EXPECT_EQ(HandBackLog::Names().back() == "SkipLevel", toTheEnd);
        EXPECT_EQ(fx.first->rewardedLoadCount(), loadsBeforeClose + 1) << "a new ad at once after the close";
        EXPECT_NE(fx.google->rewardedAd, shown);
        EXPECT_TRUE(fx.RunUntil([&] { return fx.ads->isLoaded; }, 3));
    }
}

TEST(GoogleAdManager, PreparesTheNextAdFiveSecondsAfterOneOpens) {
    GoogleFixture fx;
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->isLoaded; }, 3));
    fx.ads->ShowRewardedAd(RewardAdType::Skip);
    fx.Frames(2);
    const int loads = fx.first->rewardedLoadCount();
    // The condition never holds, so the full time runs. With the two frames above, about 4.85 s
    // have passed since the opening, just short of the five-second wait; the next 0.4 s bring it
    // to about 5.3 s.
    fx.RunUntil([] { return false; }, 4.8f);
    EXPECT_EQ(fx.first->rewardedLoadCount(), loads);
    fx.RunUntil([] { return false; }, 0.4f);
    EXPECT_EQ(fx.first->rewardedLoadCount(), loads + 1) << "while the old ad is still on screen";
    EXPECT_TRUE(AdOverlay::isShowing());
}

TEST(GoogleAdManager, RetriesAFailedRewardedLoadAfterTheWaitAlsoOffline) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "no fill");
        SandboxNetworkDef def;
        // A fill of 0 makes the loads fail, so the count below shows the retries alone.
        def.fill = 0;
        GoogleFixture fx(def, false);
        // After the fixture, since the device state belongs to its engine, and before Start, so
        // that the very first load already meets it.
        Device::SetOffline(offline);
        fx.Start();
        // Loads at 0 s, then one after each wait of about 5 s: an offline failure comes at once, a
        // missing fill after the 1 s latency.
        fx.RunUntil([] { return false; }, 11.5f);
        // Offline the loads fall at about 0, 5 and 10 s, which makes three. Without fill they fall
        // at 0 and 6 s, and the third would come at 12 s, after the 11.5 s run.
        EXPECT_EQ(fx.first->rewardedLoadCount(), offline ? 3 : 2);
        EXPECT_FALSE(fx.ads->isLoaded);
    }
}

TEST(GoogleAdManager, HoldsTheReloadWaitWhileTheTimeScaleIsZero) {
    SandboxNetworkDef def;
    def.fill = 0;
    GoogleFixture fx(def);
    fx.RunUntil([] { return false; }, 1.1f);  // the first load has failed: the wait runs
    const int loads = fx.first->rewardedLoadCount();
    Time::Get().SetTimeScale(0);  // a tutorial tip
    // RunUntil counts frames and not scaled time, so the loop still ends with the time scale at 0.
    // Ten seconds of frames would cover the wait twice if it were not held.
    fx.RunUntil([] { return false; }, 10);
    EXPECT_EQ(fx.first->rewardedLoadCount(), loads);
    Time::Get().SetTimeScale(1);
    // The wait had used about 0.1 s before the pause. These 4.7 s leave it just under five, and
    // the 0.5 s after them carry it past, so the time spent paused was not counted.
    fx.RunUntil([] { return false; }, 4.7f);
    EXPECT_EQ(fx.first->rewardedLoadCount(), loads);
    fx.RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(fx.first->rewardedLoadCount(), loads + 1);
}

TEST(GoogleAdManager, ReplacesAClosedInterstitialAfterTheMapSceneStartsLoading) {
    GoogleFixture fx;
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->InterstitialAdIsLoad(); }, 3));
    auto shown = fx.google->interstitialAd;
    // Started first, so that the check after the show can tell that showing the ad stopped it.
    fx.music->Play();
    fx.ads->ShowInterstitialAd();
    EXPECT_FALSE(fx.music->isPlaying());
    EXPECT_FALSE(fx.ads->InterstitialAdIsLoad()) << "a shown interstitial is used up";
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::closeButtonShown(); }, 5));
    AdOverlay::Close();
    fx.Frames(2);
    EXPECT_EQ(fx.engine->scenes().activeScene()->name(), "Map0");
    // One load from the start and one after the close.
    EXPECT_EQ(fx.first->interstitialLoadCount(), 2);
    EXPECT_NE(fx.google->interstitialAd, shown);
    EXPECT_TRUE(fx.RunUntil([&] { return fx.ads->InterstitialAdIsLoad(); }, 3))
        << "the persistent adapter reloads";
}

TEST(GoogleAdManager, ShowsNothingBeforeInitOrWithoutALoadedAd) {
    GoogleFixture fx({}, false);
    Node* node = fx.engine->scenes().persistentScene().CreateRoot("Lonely");
    // An adapter that was never initialised and so holds no ads. The four calls must return
    // without showing anything, and the load count of 0 shows that asking for an ad does not
    // request one either.
    auto* google = node->AddComponent<GoogleAdManager>();
    google->ShowRewardedAd();
    google->ShowInterstitialAd();
    google->ShowBanner();
    google->HideBanner();
    fx.Frames(2);
    EXPECT_FALSE(AdOverlay::isShowing());
    EXPECT_FALSE(AdOverlay::bannerShown());
    EXPECT_EQ(fx.first->rewardedLoadCount(), 0);
}

}  // namespace
}  // namespace plovane
