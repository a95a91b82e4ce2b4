// The second network's adapter against its sandbox: slots, banner, uncached videos, cycles, retries.
#include "ads/pangolin_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "ads/ads_fixture.h"
#include "ads/fake_controllers.h"
#include "platform/services/java_bridge.h"
#include "support/loopback_server.h"

namespace plovane {
namespace {

using test::HandBackLog;
using Sdk = SecondNetworkSdk;

// Puts the second network in charge by the game's own route: a loopback server answers the
// configuration request with its name, and the ad manager picks the adapter from that. The answer
// crosses a real connection, so Start waits in real time, while the tests afterwards count frames.
struct PangleFixture : test::AdsFixture {
    test::LoopbackServer server;
    AdsManager* ads = nullptr;
    PangolinManager* pangolin = nullptr;

    explicit PangleFixture(SandboxNetworkDef def = {}) : AdsFixture(def) {
        HandBackLog::Reset();
        // Its Skip payout and button refresh are what the tests find in the log.
        engine->scenes().activeScene()->CreateRoot("Canvas")->AddComponent<test::FakeHud>();
        server.Answer(AdsManager::kConfigPath, 200,
                      R"({"game":"Plovane","type_android_cn":"穿山甲","type_android_en":"穿山甲"})");
        server.Listen();
    }
    // Members of this struct are destroyed before the base AdsFixture, so without this line the
    // server would go while the engine still ran. The base destructor then resets an empty
    // pointer, which does nothing.
    ~PangleFixture() { engine.reset(); }  // before the server goes
    void Start() {
        AdsManagerDef def;
        def.configHost = "127.0.0.1";
        def.configPort = server.port();
        ads = AdsManager::CreateForGame(def);
        pangolin = ads->pangolin.Resolve();
        // The answer comes from another thread, so frames alone could run out before it arrives.
        // Twenty real seconds is the upper limit; the wait ends as soon as the manager is
        // configured.
        ASSERT_TRUE(RunUntilReal([&] { return ads->isConfigured(); }, 20));
        ASSERT_EQ(ads->useAdType, ADType::Pangle);
    }
    // The condition never holds, so this runs the whole time in frames of 1/60 s, without real
    // pauses.
    void Wait(float seconds) {
        RunUntil([] { return false; }, seconds);
    }
};

TEST(PangolinManager, InitLoadsBannerRewardedAndFullScreenVideoWithTheirSlots) {
    PangleFixture fx;
    fx.Start();
    EXPECT_EQ(fx.second->bannerLoadCount(), 1);
    EXPECT_EQ(fx.second->rewardVideoLoadCount(), 1);
    EXPECT_EQ(fx.second->fullScreenVideoLoadCount(), 1);
    EXPECT_EQ(fx.second->loaderCount(), 1);
    // One request each for the banner, the rewarded video and the full-screen video.
    EXPECT_EQ(fx.second->permissionRequestCount(), 3) << "asked before every load";

    const Sdk::AdSlot& banner = fx.second->lastBannerSlot();
    EXPECT_EQ(banner.codeId, "945000001");
    EXPECT_EQ(banner.expressViewWidth, 1080.0f);  // the screen width in pixels
    EXPECT_EQ(banner.expressViewHeight, 40.0f);
    EXPECT_EQ(banner.adCount, 1);
    // Fields that a slot does not set stay empty optionals: the reward belongs to the rewarded
    // slot, and that slot in turn leaves adCount unset.
    EXPECT_FALSE(banner.rewardName.has_value());
    const Sdk::AdSlot& reward = fx.second->lastRewardVideoSlot();
    EXPECT_EQ(reward.codeId, "945000002");
    EXPECT_EQ(reward.expressViewWidth, 400.0f);
    EXPECT_EQ(reward.expressViewHeight, 80.0f);
    EXPECT_EQ(reward.rewardName, "金币");
    EXPECT_EQ(reward.rewardAmount, 3);
    EXPECT_EQ(reward.userId, "user123");
    EXPECT_EQ(reward.mediaExtra, "media_extra");
    EXPECT_FALSE(reward.adCount.has_value());
    const Sdk::AdSlot& video = fx.second->lastFullScreenVideoSlot();
    EXPECT_EQ(video.codeId, "945000003");
    EXPECT_FALSE(video.rewardName.has_value());
    // The settings that all three slots share.
    for (const Sdk::AdSlot* slot : {&banner, &reward, &video}) {
        EXPECT_EQ(slot->supportDeepLink, true);
        EXPECT_EQ(slot->imageWidth, 1080);
        EXPECT_EQ(slot->imageHeight, 1920);
        EXPECT_EQ(slot->orientation, Sdk::Orientation::Horizontal);
    }
}

TEST(PangolinManager, ShowsTheBannerOnLoadAndBringsItBackOnlyThroughHideAndShow) {
    PangleFixture fx;
    fx.Start();
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
    ASSERT_NE(fx.pangolin->heldBanner(), nullptr);
    // The sandbox knows the banner by its Java object, so this ties what is on screen to the very
    // ad the adapter holds.
    EXPECT_EQ(fx.second->shownBanner(), fx.pangolin->heldBanner()->javaObject());

    // Calls the callback directly, as if the player had picked a reason in the dislike dialog.
    PangolinManager::ExpressAdDislikeCallback(fx.pangolin, 0).OnReasonSelected(1, "not interested");
    EXPECT_EQ(fx.pangolin->heldBanner(), nullptr);
    EXPECT_FALSE(AdOverlay::bannerShown());
    // As long as the first banner was given to load and show, so an automatic reload would be seen
    // here.
    fx.Wait(3);
    EXPECT_FALSE(AdOverlay::bannerShown()) << "a disliked banner does not come back by itself";

    fx.ads->HideBanner();  // the shop opens
    fx.ads->ShowBanner();  // and closes: a new banner loads and shows itself
    // With no banner held, ShowBanner requests a new one at once, which makes two loads with the
    // one from the start.
    EXPECT_EQ(fx.second->bannerLoadCount(), 2);
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
    fx.ads->HideBanner();
    EXPECT_FALSE(AdOverlay::bannerShown());
    EXPECT_EQ(fx.second->loaderCount(), 1) << "the loader is created once";
}

TEST(PangolinManager, ABannerThatLoadsWhileAPanelHidItWaitsForThePanelToClose) {
    PangleFixture fx;
    // Start is not used, because it returns only once the manager is configured, and HideBanner
    // must come before that.
    AdsManagerDef def;
    def.configHost = "127.0.0.1";
    def.configPort = fx.server.port();
    fx.ads = AdsManager::CreateForGame(def);
    fx.ads->HideBanner();  // the skin shop opened before the configuration answered
    ASSERT_TRUE(fx.RunUntilReal([&] { return fx.ads->isConfigured(); }, 20));
    ASSERT_EQ(fx.ads->useAdType, ADType::Pangle);
    EXPECT_FALSE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3)) << "not over the shop's buttons";
    // Unlike the first network's adapter, which keeps its hidden banner, this one holds none while
    // the panel is open, so ShowBanner has to load again.
    EXPECT_EQ(fx.ads->pangolin.Resolve()->heldBanner(), nullptr);
    fx.ads->ShowBanner();  // the shop closes: a new banner loads and shows itself
    EXPECT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
}

TEST(PangolinManager, IgnoresAnExpressLoadWithoutAdsOrNotForTheBanner) {
    PangleFixture fx;
    fx.Start();
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
    auto held = fx.pangolin->heldBanner();
    // First case: a listener for the banner that is given an empty list must leave the held banner
    // in place.
    PangolinManager::ExpressAdListener(fx.pangolin, 1).OnExpressAdsLoaded({});
    EXPECT_EQ(fx.pangolin->heldBanner(), held);
    // The banner is dropped first, so that in the second case a listener made with 0 would be
    // caught if it stored the ad: the list is not empty, and only the listener's number can turn
    // it away.
    fx.pangolin->DisposeBanner();
    PangolinManager::ExpressAdListener(fx.pangolin, 0).OnExpressAdsLoaded({held});
    EXPECT_EQ(fx.pangolin->heldBanner(), nullptr);
}

TEST(PangolinManager, EnablesTheAdButtonsBeforeTheVideoIsCachedButShowsItOnlyOnceCached) {
    SandboxNetworkDef def;
    // Loading and caching are separate steps: the ad counts as loaded when it arrives, and as
    // cached two seconds later. The checks up to the wait fall in that gap.
    def.cacheSeconds = 2;
    PangleFixture fx(def);
    fx.Start();
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->isLoaded; }, 3));
    EXPECT_EQ(HandBackLog::Names(), std::vector<std::string>{"MenuManager.AdLoad"});
    fx.music->Play();
    fx.ads->ShowRewardedAd(RewardAdType::Skip);
    EXPECT_FALSE(fx.music->isPlaying()) << "the dispatcher stops the music all the same";
    fx.Frames(2);
    EXPECT_FALSE(AdOverlay::isShowing());
    EXPECT_FALSE(fx.ads->InterstitialAdIsLoad()) << "the full-screen video is not cached yet";

    // Just over the two seconds of caching, after which both the rewarded and the full-screen
    // video can be shown.
    fx.Wait(2.1f);
    EXPECT_TRUE(fx.ads->InterstitialAdIsLoad());
    fx.ads->ShowRewardedAd(RewardAdType::Skip);
    EXPECT_TRUE(AdOverlay::isShowing());
    EXPECT_EQ(AdOverlay::format(), AdFormat::Rewarded);
}

TEST(PangolinManager, RunsTheRewardedCycleAndReloadsAfterEachClose) {
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "watched to the end" : "closed early");
        PangleFixture fx;
        fx.Start();
        // Waits for the cached flag and not for isLoaded, since a show before caching puts nothing
        // on screen.
        ASSERT_TRUE(fx.RunUntil(
            [&] { return fx.pangolin->heldRewardVideo() && fx.pangolin->heldRewardVideo()->cached; }, 3));
        fx.ads->ShowRewardedAd(RewardAdType::Skip);
        ASSERT_TRUE(AdOverlay::isShowing());
        if (toTheEnd) {
            ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::closeButtonShown(); }, 10));
        }
        // Frames for the events of the ad to reach the dispatcher; isFinish is read before the
        // close, which clears it.
        fx.Frames(2);
        EXPECT_EQ(fx.ads->isFinish, toTheEnd);
        AdOverlay::Close();
        fx.Frames(2);
        // After an early close the last entry is some other call, such as the button refresh from
        // the load, so the payout did not run.
        EXPECT_EQ(HandBackLog::Names().back() == "SkipLevel", toTheEnd);
        for (auto& c : HandBackLog::calls) EXPECT_TRUE(c.onMainThread) << c.what;
        EXPECT_FALSE(fx.ads->isFinish);
        EXPECT_EQ(fx.second->rewardVideoLoadCount(), 2) << "forgotten and requested anew";
        EXPECT_TRUE(fx.RunUntil([&] { return fx.pangolin->heldRewardVideo() != nullptr; }, 3));
    }
}

TEST(PangolinManager, ReplacesAClosedFullScreenVideoAndLoadsTheMapScene) {
    PangleFixture fx;
    fx.Start();
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->InterstitialAdIsLoad(); }, 3));
    auto shown = fx.pangolin->fullScreenVideoAd;
    fx.ads->ShowInterstitialAd();
    ASSERT_TRUE(AdOverlay::isShowing());
    EXPECT_EQ(AdOverlay::format(), AdFormat::Interstitial);
    // Does not wait for the close button, unlike the first network's test, so the replacement must
    // not depend on the video having been watched.
    AdOverlay::Close();  // skipped: the interstitial closes all the same
    fx.Frames(2);
    EXPECT_EQ(fx.engine->scenes().activeScene()->name(), "Map0");
    EXPECT_EQ(fx.second->fullScreenVideoLoadCount(), 2);
    EXPECT_NE(fx.pangolin->fullScreenVideoAd, shown);
}

TEST(PangolinManager, RetriesAFailedRewardVideoAfterTheWaitWithOrWithoutANetwork) {
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "no fill");
        SandboxNetworkDef def;
        def.fill = 0;
        PangleFixture fx(def);
        // The configuration must still arrive: Start checks that the second network was chosen,
        // and the loopback server answers in this state too.
        Device::SetOffline(offline);
        fx.Start();
        fx.Wait(11.5f);
        // Offline the loads come at about 0, 5 and 10 s. Without fill each failure takes a second
        // first, so they come at 0 and 6 s and the next would be at 12 s.
        EXPECT_EQ(fx.second->rewardVideoLoadCount(), offline ? 3 : 2);
        EXPECT_EQ(fx.second->fullScreenVideoLoadCount(), 1) << "a failed full-screen video is not retried";
        EXPECT_FALSE(fx.ads->isLoaded);
        EXPECT_FALSE(fx.ads->InterstitialAdIsLoad());
    }
}

/// A Java side that knows the current activity and counts the lookups.
class FakeJava : public JavaBridge {
  public:
    // Counts by "class.field", so a lookup of any other field would show up as an entry of its
    // own.
    std::map<std::string, int> lookups;
    JavaObject GetStaticObjectField(const std::string& className, const std::string& field) override {
        ++lookups[className + "." + field];
        // An arbitrary handle that the test expects to get back from GetActivity.
        return JavaObject{4242};
    }
    JavaValue CallStatic(const std::string&, const std::string&, const std::vector<JavaValue>&) override {
        return {};
    }
    JavaValue Call(JavaObject, const std::string&, const std::vector<JavaValue>&) override { return {}; }
};

TEST(PangolinManager, LooksTheActivityUpOnceThroughTheJavaBridge) {
    // Declared outside the block because the engine holds a pointer to it until the fixture goes,
    // and the counts are read after that.
    FakeJava java;
    {
        PangleFixture fx;
        JavaBridge::SetCurrent(&java);  // in the fixture's engine, until it goes
        fx.Start();
        ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
        // Hiding and showing puts a banner on screen a second time, so an adapter that did not
        // remember the activity would raise the count to 2.
        fx.ads->HideBanner();
        fx.ads->ShowBanner();
        ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::bannerShown(); }, 3));
        EXPECT_EQ(fx.pangolin->GetActivity(), JavaObject{4242});
    }
    EXPECT_EQ(java.lookups,
              (std::map<std::string, int>{{"com/plovane/app/PlovanePlayer.currentActivity", 1}}));
}

TEST(PangolinManager, LogsTheDownloadStatesAsWritten) {
    // The empty handle is enough, as these callbacks only write to the log; no engine is needed.
    PangolinManager::AppDownloadListener listener{Handle<PangolinManager>()};
    testing::internal::CaptureStderr();
    // Writes nothing: six calls are made and five lines are expected, the first of them from
    // OnDownloadActive.
    listener.OnIdle();
    listener.OnDownloadActive(100, 10, "a.apk", "A");
    listener.OnDownloadPaused(100, 20, "a.apk", "A");
    listener.OnDownloadFailed(100, 30, "a.apk", "A");
    listener.OnDownloadFinished(100, "a.apk", "A");
    listener.OnInstalled("a.apk", "A");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "下载中，点击下载区域暂停\n"
              "下载暂停，点击下载区域继续\n"
              "下载失败，点击下载区域重新下载\n"
              "下载完成，点击下载区域重新下载\n"
              "安装完成，点击下载区域打开\n");
}

}  // namespace
}  // namespace plovane
