// The dispatcher's hand-back, music, interstitial rule and ad buttons, on the first network's sandbox.
#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ads/ads_fixture.h"
#include "ads/fake_controllers.h"
#include "ads/google_ad_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/localization.h"

namespace plovane {
namespace {

using test::HandBackLog;

// Sends rewarded ads, interstitials and scene changes through the ad dispatcher, with a sandbox in
// place of the network, and checks what reaches the game. The fixture registers recording
// controllers, lets the dispatcher take its network on the first frame and runs until a rewarded
// ad is ready, so a test starts with music playing and an empty call log. Watch takes one ad
// through show, reward and close: the reward sets isFinish, and the closing uses it up, restarts
// the music and calls the payout. HandBackLog and the event log are static, so the constructor
// resets one and the destructor turns the other off.
struct DispatcherFixture : test::AdsFixture {
    AdsManager* ads = nullptr;

    /// `log`: where the fixture's engine writes its event log from the start (null: nowhere).
    explicit DispatcherFixture(std::FILE* log = nullptr) {
        // Comes before the dispatcher exists, because the network is chosen while this constructor
        // runs and that event would otherwise not be in the log.
        if (log) EventLog::Enable(log);
        HandBackLog::Reset();
        AddControllers();
        // With an empty definition no service is asked, so the choice needs no real-time wait and
        // the frames run below are enough.
        ads = AdsManager::CreateForGame({});  // no host: the first network, at the first frame
        EXPECT_TRUE(RunUntil([&] { return ads->isLoaded; }, 5)) << "the sandbox fills a rewarded ad";
        HandBackLog::calls.clear();  // the ad-button refreshes of that load
        music->Play();
    }
    // Turned off on every way out of a test, including an early return from a failed ASSERT, so no
    // later event goes to a file the test has closed.
    ~DispatcherFixture() { EventLog::Disable(); }

    /// The controllers of a map scene, the shop first: the refresh order does not follow registration.
    void AddControllers() {
        // The controllers sit on a root of the active scene, so they go when another scene is
        // loaded.
        Node* canvas = engine->scenes().activeScene()->CreateRoot("Canvas");
        canvas->AddComponent<test::FakeShop>();
        canvas->AddComponent<test::FakeRewardRoom>();
        canvas->AddComponent<test::FakeHud>();
    }
    /// Shows a rewarded ad for `type`, then closes it once watched to the end (or at once).
    void Watch(RewardAdType type, bool toTheEnd) {
        // The overlay is expected to be open as soon as this call returns, with no frame in
        // between. A failed ASSERT in this helper leaves only Watch; the calling test goes on to
        // its own checks.
        ads->ShowRewardedAd(type);
        ASSERT_TRUE(AdOverlay::isShowing());
        EXPECT_FALSE(music->isPlaying()) << "the music stops while the ad plays";
        if (toTheEnd) {
            ASSERT_TRUE(RunUntil([] { return AdOverlay::closeButtonShown(); }, 10));
        }
        // Needed before the close: the reward is raised on another thread, and the closing pays
        // only if isFinish is already set by then.
        Frames(2);  // the reward event reaches the main thread
        AdOverlay::Close();
        Frames(2);  // the closing does
    }
    std::vector<HandBackLog::Call> Payouts() const {
        // Drops the button refreshes by name and keeps the rest. "SkinController.AdBtn" is
        // dropped, while "VictoryDoubleBtn" stays because it contains "Btn" but not "AdBtn". A new
        // recorded name containing either pattern would silently vanish from the payout counts.
        std::vector<HandBackLog::Call> payouts;
        for (auto& c : HandBackLog::calls)
            if (c.what.find("AdLoad") == std::string::npos && c.what.find("AdBtn") == std::string::npos)
                payouts.push_back(c);
        return payouts;
    }
};

TEST(AdsManager, HandsEachEarnedRewardBackToTheControllerThatOffersIt) {
    // One row for each reward type with a registered payout: the shop pays AddCoin, the HUD
    // VictoryReward and Skip, the room RewardBox.
    struct Case {
        RewardAdType type;
        const char* payout;
    };
    for (Case c :
         {Case{RewardAdType::AddCoin, "GetMoreCoin"}, Case{RewardAdType::VictoryReward, "VictoryDoubleBtn"},
          Case{RewardAdType::Skip, "SkipLevel"}, Case{RewardAdType::RewardBox, "GetMoreRewardNum"}}) {
        SCOPED_TRACE(c.payout);
        // Built anew for each row, so the call log holds one ad's calls and a payout count of
        // exactly 1 is meaningful.
        DispatcherFixture fx;
        fx.Watch(c.type, true);
        auto payouts = fx.Payouts();
        ASSERT_EQ(payouts.size(), 1u);
        EXPECT_EQ(payouts[0].what, c.payout);
        EXPECT_TRUE(payouts[0].musicPlaying) << "the music restarts before the reward is paid";
        EXPECT_TRUE(payouts[0].onMainThread);
        // The closing clears the earned flag but leaves the type of the last ad in place.
        EXPECT_FALSE(fx.ads->isFinish);
        EXPECT_EQ(fx.ads->rewardAdType, c.type);
    }
}

TEST(AdsManager, PaysAnEarnedRewardOnce) {
    DispatcherFixture fx;
    fx.Watch(RewardAdType::Skip, true);
    ASSERT_EQ(fx.Payouts().size(), 1u);
    // Stopped by hand because the first close already restarted it; only then does playing music
    // prove that the second close resumes it too.
    fx.music->Stop();
    // Calls the handler directly, with no ad on screen. The first close has cleared isFinish, so
    // the payout count stays at 1.
    fx.ads->HandleRewardedAdClosed();  // a second close event without a new reward
    EXPECT_EQ(fx.Payouts().size(), 1u);
    EXPECT_TRUE(fx.music->isPlaying()) << "the music still resumes";
}

TEST(AdsManager, PaysNothingForAnAdClosedBeforeItsEnd) {
    DispatcherFixture fx;
    // Closes after two frames, long before the close button appears, so no reward event is raised
    // and isFinish stays false.
    fx.Watch(RewardAdType::Skip, false);
    EXPECT_TRUE(fx.Payouts().empty());
    EXPECT_FALSE(fx.ads->isFinish);
    EXPECT_TRUE(fx.music->isPlaying());
}

TEST(AdsManager, CallsNothingForAnEarnedRewardNoControllerOffers) {
    DispatcherFixture fx;
    // Must follow the fixture's constructor, which has just registered everything. It removes the
    // button refreshes along with the payouts, which is why the whole call log, not just
    // Payouts(), can be expected empty below.
    RewardHandBack::Clear();  // the shop, the room and the HUD do not exist yet
    fx.Watch(RewardAdType::AddCoin, true);
    EXPECT_TRUE(HandBackLog::calls.empty());
    // The earned flag is used up even though nobody was paid, so it cannot carry over to the next
    // ad.
    EXPECT_FALSE(fx.ads->isFinish);
}

TEST(AdsManager, RunsTheVictoryRoutineOnItsOwnNodeSoItOutlivesTheHud) {
    DispatcherFixture fx;
    // The payout starts VictoryDoubleBtn on the dispatcher component passed to it, not on the HUD.
    // The routine records its name at once, then waits 0.5 s before it counts its step.
    fx.Watch(RewardAdType::VictoryReward, true);
    ASSERT_EQ(fx.Payouts().size(), 1u);
    // The scene has to go while the routine is still in its 0.5 s wait; had the step been counted
    // earlier, the check at the end would prove nothing.
    fx.engine->scenes().LoadScene("Map1");  // the HUD goes with its scene
    fx.Frames(1);
    EXPECT_FALSE(test::FakeHud::UI.IsValid());
    EXPECT_TRUE(fx.RunUntil([] { return HandBackLog::victoryRoutineSteps == 1; }, 2));
}

TEST(AdsManager, RestartsTheRunCountAndStopsTheMusicEvenWhenNoInterstitialShows) {
    // The plain fixture is used because DispatcherFixture would run frames until the network is
    // chosen and an ad is loaded.
    test::AdsFixture fx;
    AdsManager* ads = AdsManager::CreateForGame({});  // not started: no network yet
    // A count other than 0, so that the restart shows.
    LocalData::SetCurGameCount(5);
    fx.music->Play();
    ASSERT_FALSE(ads->InterstitialAdIsLoad());
    ads->ShowInterstitialAd();
    EXPECT_EQ(LocalData::gameCount, 0);
    // The default of -1 tells a stored 0 from a key that was not written, so this checks the saved
    // count as well as the one in memory.
    EXPECT_EQ(Prefs::GetInt("GameCount", -1), 0);
    EXPECT_FALSE(fx.music->isPlaying());
    EXPECT_FALSE(AdOverlay::isShowing());
}

TEST(AdsManager, LoadsTheMapSceneWhenAnInterstitialCloses) {
    DispatcherFixture fx;
    // Picks the scene to load: 1 leads to "Map1" after the close.
    LocalData::curMap = 1;
    // The fixture waits for the rewarded ad only; the interstitial loads separately and may not be
    // ready yet.
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->InterstitialAdIsLoad(); }, 5));
    fx.ads->ShowInterstitialAd();
    ASSERT_TRUE(AdOverlay::isShowing());
    EXPECT_EQ(AdOverlay::format(), AdFormat::Interstitial);
    ASSERT_TRUE(fx.RunUntil([] { return AdOverlay::closeButtonShown(); }, 10));
    AdOverlay::Close();
    fx.Frames(3);
    EXPECT_EQ(fx.engine->scenes().activeScene()->name(), "Map1");
}

TEST(AdsManager, RefreshesTheAdButtonsOutsideTheLoadingSceneOnlyInTheirOrder) {
    DispatcherFixture fx;
    // Calls the handler directly, as a failed load would. The flag has to be cleared before the
    // buttons refresh, since each controller records the value it sees at that moment.
    fx.ads->HandleFailedToLoad();
    EXPECT_FALSE(fx.ads->isLoaded);
    // HUD, room, shop: the reverse of the order in which AddControllers creates them, so a refresh
    // in registration order would fail here.
    EXPECT_EQ(HandBackLog::Names(), (std::vector<std::string>{"MenuManager.AdLoad", "RewardManager.AdLoad",
                                                              "SkinController.AdBtn"}));
    for (auto& c : HandBackLog::calls) EXPECT_FALSE(c.isLoaded) << c.what;

    HandBackLog::calls.clear();
    fx.ActivateMap(0);  // the loading scene
    // Registers controllers inside the loading scene, so the empty log at the end means that the
    // dispatcher held the refresh back, not that there was nobody to call.
    fx.AddControllers();
    HandBackLog::calls.clear();
    fx.ads->HandleLoaded();
    EXPECT_TRUE(fx.ads->isLoaded);
    EXPECT_TRUE(HandBackLog::calls.empty());
}

TEST(AdsManager, DoesNothingForANetworkWithoutAnAdapter) {
    DispatcherFixture fx;
    // Everything is made ready on the first network beforehand. An interstitial reported as not
    // loaded, or a banner that stays up after HideBanner, can then only come from the changed
    // network type.
    ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->InterstitialAdIsLoad() && AdOverlay::bannerShown(); }, 5));
    for (ADType type : {ADType::Facebook, ADType::Reserved}) {
        SCOPED_TRACE(ADTypeName(type));
        fx.ads->useAdType = type;
        EXPECT_FALSE(fx.ads->InterstitialAdIsLoad());
        fx.ads->ShowInterstitialAd();
        fx.ads->ShowRewardedAd(RewardAdType::Skip);
        fx.ads->HideBanner();
        fx.Frames(2);
        EXPECT_FALSE(AdOverlay::isShowing());
        EXPECT_TRUE(AdOverlay::bannerShown());
    }
}

TEST(AdsManager, KeepsItsNodeAndTheLanguageNodeAcrossSceneLoads) {
    test::AdsFixture fx;
    Scene* scene = fx.engine->scenes().activeScene();
    Node* language = scene->CreateRoot("LocalLanguage");
    language->AddComponent<Localization>();
    Node* node = scene->CreateRoot("Ads");
    // Inactive while the component is added, so localLanguage is already set when activation
    // starts the dispatcher.
    node->SetActive(false);
    auto* ads = node->AddComponent<AdsManager>();
    ads->localLanguage = language;
    node->SetActive(true);
    EXPECT_EQ(AdsManager::instance.Resolve(), ads);

    Node* second = scene->CreateRoot("MoreAds");
    auto* other = second->AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::instance.Resolve(), ads) << "a second dispatcher does not become instance";
    (void)other;

    // Both nodes were created as roots of the scene that this load replaces; they survive only if
    // the dispatcher has moved them to the persistent scene.
    fx.engine->scenes().LoadScene("Map1");
    fx.Frames(1);
    EXPECT_EQ(fx.engine->scenes().activeScene()->name(), "Map1");
    EXPECT_EQ(ads->localLanguage.Resolve(), language);
    EXPECT_EQ(language->scene(), &fx.engine->scenes().persistentScene());
    EXPECT_EQ(AdsManager::instance.Resolve(), ads);
}

TEST(AdsManager, WritesTheNetworkAndEachShownAndClosedAdToTheEventLog) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    {
        // The inner scope ends the fixture, and with it the logging, before the file is rewound
        // and read.
        DispatcherFixture fx(log);
        fx.Watch(RewardAdType::Skip, true);
        // The held handle itself: an older one that loads late also sets isLoaded.
        ASSERT_TRUE(fx.RunUntil([&] { return fx.ads->adMob.Resolve()->rewardedAd->IsLoaded(); }, 5));
        fx.Watch(RewardAdType::AddCoin, false);
    }
    std::rewind(log);
    std::vector<nlohmann::json> events;
    // Holds one event per line. A line longer than 4095 characters would be read in pieces, and
    // parsing the first piece would throw.
    char line[4096];
    while (std::fgets(line, sizeof line, log)) events.push_back(nlohmann::json::parse(line));
    std::fclose(log);
    // Returns the nth event of that name, counting from 0. The counter falls only on a matching
    // name: for ("ad_closed", 1) the first match lowers 1 to 0 and the second is returned. With no
    // match the result is a null value, whose fields compare unequal to the expected ones, so the
    // check fails without an exception.
    auto find = [&](const std::string& name, int nth = 0) {
        for (auto& e : events)
            if (e["event"] == name && nth-- == 0) return e;
        return nlohmann::json();
    };
    EXPECT_EQ(find("ad_network")["network"], "Admob");
    EXPECT_EQ(find("ad_shown")["format"], "rewarded");
    EXPECT_EQ(find("ad_shown")["reward"], "Skip");
    EXPECT_EQ(find("ad_closed")["format"], "rewarded");
    EXPECT_EQ(find("ad_closed")["earned"], true);
    // The second closing belongs to the AddCoin ad, which was closed before its end.
    EXPECT_EQ(find("ad_closed", 1)["earned"], false);
}

}  // namespace
}  // namespace plovane
