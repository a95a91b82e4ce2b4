/*
 * Checks how coins move when they are won, spent, doubled or left behind, how the result panels
 * lead to the next scene, and how the settings panel drives sound and music. Each test builds a
 * HudScene, loads a map, triggers the menu and advances simulated time at 60 frames to the second.
 * The coin tests compare the stored GameCoin, LocalData::coin and the displayed text, which lags
 * behind because it counts in steps. Many waits end just before or just after an expected change,
 * so their lengths matter.
 */
#include "ui/menu_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/services/preference_store.h"
#include "support/hud_scene.h"

namespace plovane {
namespace {

using test::HudScene;

// Counts the store's commits of one key.
struct CommitCounter {
    PreferenceStore store = PreferenceStore::InMemory();
    std::string key;
    int commits = 0;
    explicit CommitCounter(std::string k) : key(std::move(k)) {
        // The listener holds this, so a counter must stay where it was built. Tests make it after
        // HudScene and before Load, so that its store is in place when the scene starts.
        store.SetCommitListener([this](const std::string& k, const nlohmann::json&) {
            if (k == key) ++commits;
        });
        Prefs::Attach(&store);
    }
    // Detaches before the members are destroyed, so Prefs is not left pointing at a dead store.
    ~CommitCounter() { Prefs::Attach(nullptr); }
};

// Returns the change of the coin text over each 0.1 s, negative while spending. The text must be a
// bare number: stoi throws on the "+ 97" form of the victory panel.
std::vector<int> CountUp(HudScene& h, int steps) {
    std::vector<int> increases;
    int last = std::stoi(h.TextAt("Coin/Text"));
    for (int i = 0; i < steps; ++i) {
        h.Frames(6);  // 0.1 s
        int now = std::stoi(h.TextAt("Coin/Text"));
        increases.push_back(now - last);
        last = now;
    }
    return increases;
}

TEST(MenuManager, StoresAHundredCoinsAtOnceThenCountsThemUpInSevenSteps) {
    HudScene h;
    CommitCounter commits("GameCoin");
    h.Load();
    h.menu().HandleCoin(100, 7);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), 100) << "stored before the count: a kill loses none";
    EXPECT_EQ(h.TextAt("Coin/Text"), "0");
    // The list is what dividing the remainder by the steps left gives: 100/7, 86/6, 72/5, 58/4 and
    // 44/3 are 14 in whole numbers, then 30/2 and 15/1 are 15. Seven equal steps of 14 would stop
    // at 98.
    EXPECT_EQ(CountUp(h, 7), (std::vector<int>{14, 14, 14, 14, 14, 15, 15}));
    EXPECT_EQ(commits.commits, 1);
    EXPECT_EQ(LocalData::coin, 100);
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), 100);
}

TEST(MenuManager, SpendingCountsDownInEvenSteps) {
    HudScene h(5, 5000);
    h.Load();
    EXPECT_EQ(h.TextAt("Coin/Text"), "5000");
    h.menu().HandleCoin(-5000, 5);
    EXPECT_EQ(CountUp(h, 5), (std::vector<int>{-1000, -1000, -1000, -1000, -1000}));
    EXPECT_EQ(LocalData::coin, 0);
}

TEST(MenuManager, ASecondAmountJoinsTheRunningCountAndEachIsStoredWhenHandedIn) {
    HudScene h;
    CommitCounter commits("GameCoin");
    h.Load();
    h.menu().HandleCoin(100, 7);
    // 0.2 s in, two steps of 14 have been shown and 72 coins are still to be counted when the 50
    // arrive.
    h.Frames(12);
    h.menu().HandleCoin(50, 5);
    h.Seconds(1.5f);
    EXPECT_FALSE(h.menu().isHandleCoin());
    EXPECT_EQ(LocalData::coin, 150);
    EXPECT_EQ(h.TextAt("Coin/Text"), "150");
    EXPECT_EQ(commits.commits, 2);
}

TEST(MenuManager, PaysThirtyToOneHundredNineteenPlusTwoHundredWithTheBox) {
    for (bool box : {false, true}) {
        int lowest = 1000, highest = 0;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            HudScene h;
            h.Load();
            // Seeded after Load, so nothing drawn while loading shifts the payout. The 300 seeds
            // are the same in every run, so the exact extremes below do not depend on luck.
            Random::Seed(seed);
            h.menu().GameVictory(box);
            int n = h.menu().getCoinNum();
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            EXPECT_EQ(h.TextAt("GameVictory/Content/Coin/Text"), "+ " + std::to_string(n));
        }
        // The draw from 30 up to but not including 120 gives 30 to 119; the box adds 200, which
        // makes 230 to 319.
        EXPECT_EQ(lowest, box ? 230 : 30);
        EXPECT_EQ(highest, box ? 319 : 119);
    }
}

TEST(MenuManager, OffersTheGiftButtonAfterPassingAGiftLevel) {
    struct Case {
        int curLevel;  // already advanced by the landing
        bool gift;
    };
    // The passed level is curLevel - 1: 11 and 21 stand for passing 10 and 20, which bring the
    // gift, while 12 and 10 stand for 11 and 9.
    for (Case c : {Case{11, true}, Case{12, false}, Case{21, true}, Case{10, false}}) {
        HudScene h(c.curLevel);
        h.Load();
        h.menu().GameVictory(false);
        EXPECT_EQ(h.Find("GameVictory/Btn/NextBtn/GiftButton")->activeSelf(), c.gift) << c.curLevel;
        EXPECT_EQ(h.Find("GameVictory/Btn/NextBtn/NoButton")->activeSelf(), !c.gift) << c.curLevel;
    }
}

TEST(MenuManager, ThePayoutStartsCountingOnePointOneSecondsAfterThePanelOpens) {
    HudScene h;
    h.Load();
    h.menu().GameVictory(false);
    EXPECT_TRUE(h.Find("GameVictory")->activeSelf());
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), h.menu().getCoinNum()) << "the payout is stored with the panel";
    // The count is due at frame 66 (1.1 s at 60 frames a second); looking at frames 65 and 67
    // leaves a frame for rounding on either side.
    h.Frames(65);  // 1.083 s
    EXPECT_EQ(h.TextAt("Coin/Text"), "0");
    h.Frames(2);  // 1.117 s
    EXPECT_NE(h.TextAt("Coin/Text"), "0");
    h.Seconds(2);
    EXPECT_EQ(LocalData::coin, h.menu().getCoinNum());
}

TEST(MenuManager, DoublingNinetySevenShowsTheStepsAndPaysOneHundredNinetyFourInAll) {
    HudScene h;
    h.Load();
    uint32_t seed = 0;
    for (;; ++seed) {  // a seed whose first payout draw is 97
        Random::Seed(seed);
        if (Random::Range(30, 120) == 97) break;
    }
    // The search used up the draw, so the seed is set again for GameVictory to get 97 as its
    // first.
    Random::Seed(seed);
    h.menu().GameVictory(false);
    ASSERT_EQ(h.menu().getCoinNum(), 97);
    h.Seconds(3);  // the payout has been counted and stored
    ASSERT_EQ(LocalData::coin, 97);
    h.menu().StartRoutine(h.menu().VictoryDoubleBtn());
    std::vector<std::string> shown{h.TextAt("GameVictory/Content/Coin/Text")};
    // 97 / 5 is 19 in whole numbers, so the text climbs by 19 every 0.1 s; five steps reach 97 +
    // 95 = 192, two short of 194.
    for (int i = 0; i < 5; ++i) {
        h.Frames(6);
        shown.push_back(h.TextAt("GameVictory/Content/Coin/Text"));
    }
    // The fifth step's 192 is replaced by the exact double within the same frame.
    EXPECT_EQ(shown, (std::vector<std::string>{"+ 97", "+ 116", "+ 135", "+ 154", "+ 173", "+ 194"}));
    h.Seconds(2);
    EXPECT_EQ(LocalData::coin, 194);
}

TEST(MenuManager, RestartWorksOnlyAfterTwoSecondsAndOnlyOnce) {
    HudScene h(5);
    h.Load("Map7");
    LocalData::curMap = 7;
    h.menu().StartRoutine(h.menu().GameOver());
    Button* restart = h.Find("GameOver/Button/RestartBtn")->GetComponent<Button>();
    h.Seconds(1.9f);
    restart->Click();
    h.Frames(2);
    EXPECT_EQ(h.loads, 1) << "dead for the first 2 s";
    h.Seconds(0.2f);
    EXPECT_TRUE(h.menu().isRestart());
    restart->Click();
    restart->Click();
    h.Frames(1);
    EXPECT_EQ(h.loads, 2) << "the same map again, once";
    EXPECT_EQ(h.engine.scenes().activeScene()->name(), "Map7");
    // A restart leaves the level at 5, where the skip in the next test moves it on to 6.
    EXPECT_EQ(LocalData::curLevel, 5);
}

TEST(MenuManager, SkipCountsTheLevelAsPassedAndLoadsTheNextMap) {
    HudScene h(5);
    LocalData::curMap = 7;
    h.Load("Map7");
    h.menu().SkipLevel();
    h.Frames(1);
    EXPECT_EQ(LocalData::curLevel, 6);
    EXPECT_NE(LocalData::curMap, 7);
    EXPECT_EQ(h.engine.scenes().activeScene()->name(), "Map" + std::to_string(LocalData::curMap));
}

// Leaving early loses no won coin: each amount is credited exactly once.
TEST(MenuManager, LeavingBeforeTheCountUpCommitsStillCreditsThePayoutOnce) {
    // 0.2 s is before the count starts at 1.1 s, 1.3 and 1.7 s come after its start, and by 3 s it
    // has ended.
    for (float leaveAfter : {0.2f, 1.3f, 1.7f, 3.0f}) {
        HudScene h;
        h.Load();
        h.menu().GameVictory(true);
        const int payout = h.menu().getCoinNum();
        h.Seconds(leaveAfter);
        h.Find("GameVictory/Btn/NextBtn/NoButton")->GetComponent<Button>()->Click();
        h.Seconds(3);
        EXPECT_EQ(LocalData::coin, payout) << "left after " << leaveAfter << " s";
        EXPECT_EQ(Prefs::GetInt("GameCoin", 0), payout);
    }
}

TEST(MenuManager, TheDoublingOutlivesItsSceneAndCreditsOnce) {
    HudScene h;
    h.Load();
    // A node of the persistent scene outlasts the map, so a routine started on it keeps running
    // after JumpScene.
    Node* host = h.engine.scenes().persistentScene().CreateRoot("Dispatcher");
    auto* dispatcher = host->AddComponent<Component>();
    h.menu().GameVictory(false);
    const int payout = h.menu().getCoinNum();
    h.Seconds(3);
    dispatcher->StartRoutine(h.menu().VictoryDoubleBtn());  // runs on the dispatcher's node
    // 8 frames are 0.13 s, past the first of the five 0.1 s steps, so the jump falls in the middle
    // of the doubling.
    h.Frames(8);
    h.game().JumpScene();  // leave while the doubling still writes the panel
    h.Seconds(2);          // ASan: the routine must not touch the old scene
    EXPECT_EQ(LocalData::coin, 2 * payout);
}

TEST(SettingsPanel, SoundOffMakesNoClickAndSoundOnMakesOne) {
    HudScene h;
    h.Load();
    SoundSource* click = h.audio().check.Resolve();
    Toggle* sound = h.Find("Settings/Plane/Content/Sound")->GetComponent<Toggle>();
    EXPECT_TRUE(sound->isOn()) << "aligned with the flags";
    int before = click->playCount();
    sound->SetIsOn(false);
    EXPECT_EQ(click->playCount(), before);
    EXPECT_FALSE(h.game().settingsData.sound);
    // Compared as text, so the order of the keys and the lack of spaces count too.
    EXPECT_EQ(Prefs::GetString("Settings", ""), R"({"music":true,"sound":false,"haptic":true})");
    sound->SetIsOn(true);
    EXPECT_EQ(click->playCount(), before + 1);
}

TEST(SettingsPanel, MusicFollowsItsToggleAndTheCuesFollowSound) {
    HudScene h;
    h.Load();
    SoundSource* music = h.audio().background.Resolve();
    EXPECT_TRUE(music->isPlaying()) << "music on from the map's start";
    h.Find("Settings/Plane/Content/Music")->GetComponent<Toggle>()->SetIsOn(false);
    EXPECT_FALSE(music->isPlaying());
    h.Find("Settings/Plane/Content/Sound")->GetComponent<Toggle>()->SetIsOn(false);
    int coins = h.audio().coin.Resolve()->playCount();
    h.audio().GetCoinSound();
    h.audio().GetConfettiSound();
    EXPECT_EQ(h.audio().coin.Resolve()->playCount(), coins);
    h.audio().GetBackground();
    EXPECT_FALSE(music->isPlaying()) << "the music keeps to its own flag";
}

TEST(SettingsPanel, ClosingHidesThePanelHalfASecondLaterEvenIfReopened) {
    HudScene h;
    h.Load();
    h.Find("GamePlay/SettingBtn")->GetComponent<Button>()->Click();
    Node* panel = h.Find("Settings");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(h.Find("Settings/Plane/HomeBtn")->activeSelf()) << "no home button on the home screen";
    h.Seconds(0.6f);
    EXPECT_NEAR(h.Find("Settings/Plane")->localScale().x, 1, 1e-4f);
    h.Find("Settings/Plane/Content/Close")->GetComponent<Button>()->Click();
    h.Seconds(0.2f);
    h.Find("GameProcess/SettingBtn")->GetComponent<Button>()->Click();
    // Counted from the click on Close, the hiding is due at 0.5 s, the reopening came at 0.2 s and
    // this wait ends at 0.55 s. A timer restarted by the reopening would run to 0.7 s and leave
    // the panel showing here.
    h.Seconds(0.35f);
    EXPECT_FALSE(panel->activeSelf()) << "the pending close still hides it";
}

TEST(SettingsPanel, AFailureOrAVictoryWhileItIsOpenClosesItAndShowsTheirPanel) {
    for (const char* result : {"GameOver", "GameVictory"}) {
        SCOPED_TRACE(result);
        HudScene h;
        h.Load();
        h.Find("GamePlay/SettingBtn")->GetComponent<Button>()->Click();
        h.Seconds(0.6f);
        ASSERT_TRUE(h.Find("Settings")->activeSelf());
        if (std::string(result) == "GameOver")
            h.menu().StartRoutine(h.menu().GameOver());
        else
            h.menu().GameVictory(false);
        h.Frames(1);
        EXPECT_FALSE(h.Find("Settings")->activeSelf()) << "nothing stands in front of the result";
        EXPECT_TRUE(h.Find(result)->activeSelf());
        EXPECT_NE(Time::Get().timeScale(), 0.0f) << "the run was never paused";
    }
}

}  // namespace
}  // namespace plovane
