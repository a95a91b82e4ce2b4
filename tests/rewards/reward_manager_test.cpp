/*
 * Plays the reward room as a player would and checks what is shown against what is stored. A press
 * on a closed box spends one of three keys, marks the box opened and pays or unlocks at once; the
 * flying coins, the counter and the button bar follow over the next seconds, so the tests advance
 * time in steps around those moments. Two refills let all nine boxes be opened. The visit is
 * recorded too, so that loading the scene again brings back the same boxes and keys until the
 * player leaves.
 */
#include "rewards/reward_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/scene/random.h"
#include "platform/services/prefs.h"
#include "progress/local_data.h"
#include "rewards/reward_visit.h"
#include "support/rewards_scene.h"

namespace plovane {
namespace {

using test::RewardsScene;

RewardBox* BoxOf(Node* n) {
    return n->GetComponent<RewardBox>();
}
// The one box that is not Normal, or nullptr while the room is empty. Its type may be Coin, which
// is a best box that pays coins, distinct from the eight Normal ones.
Node* BestBox(RewardsScene& h) {
    for (Node* b : h.Boxes())
        if (BoxOf(b)->type != RewardType::Normal) return b;
    return nullptr;
}
std::vector<Node*> NormalBoxes(RewardsScene& h) {
    std::vector<Node*> normal;
    for (Node* b : h.Boxes())
        if (BoxOf(b)->type == RewardType::Normal) normal.push_back(b);
    return normal;
}
// Clicks without looking whether the box is already opened, which the tests of a second press rely
// on.
void Press(Node* box) {
    box->FindComponentOrNull<Button>("Btn")->Click();
}
int KeysShown(RewardsScene& h) {
    int shown = 0;
    for (auto& key : h.Find("Reward/Plane/RewardContent/BestReward/RewardNum")->children())
        shown += key->activeSelf();
    return shown;
}

TEST(RewardManager, ShowingTheRoomFillsItWithOneBestBoxAndEightCoinBoxes) {
    RewardsScene h;
    h.Load();
    h.OpenRoom();
    ASSERT_EQ(h.Boxes().size(), 9u);
    ASSERT_NE(BestBox(h), nullptr);
    for (Node* b : NormalBoxes(h)) {
        EXPECT_GE(BoxOf(b)->result, 100);
        EXPECT_LT(BoxOf(b)->result, 200);
        EXPECT_EQ(b->FindComponentOrNull<Image>("Coin/Content")->sprite(), "ui/card_normal");
    }
    EXPECT_EQ(NormalBoxes(h).size(), 8u);
    h.Find("Reward/Plane")->SetActive(false);  // hiding it clears it
    h.Frames(1);
    EXPECT_TRUE(h.Boxes().empty());
}

TEST(RewardManager, TheBestBoxIsASkinOrCoinsAThirdEachAndCoinsForAFullyUnlockedKind) {
    RewardsScene h;
    Random::Seed(7);
    h.Load();
    // The order matters: once the role skins are unlocked, nothing in the loop takes them back, so
    // the pass without them has to come first.
    for (bool allRolesOwned : {false, true}) {
        if (allRolesOwned)
            for (int i = 0; i < 18; ++i) LocalData::SetUnlockRoleSkin(0, i);
        std::map<RewardType, int> seen;
        const int fillings = 600;
        for (int i = 0; i < fillings; ++i) {
            h.room().ResetRewardList();
            h.Frames(1);
            RewardVisit::Clear();  // a fresh visit each time, not the one left open
            h.room().InitReward();
            seen[BoxOf(BestBox(h))->type] += 1;
            if (BoxOf(BestBox(h))->type == RewardType::Stair) {
                EXPECT_GE(BoxOf(BestBox(h))->result, 1);  // stair skin 0 is owned
            }
        }
        h.Frames(1);
        if (!allRolesOwned) {
            // Each kind is expected 200 times in 600. The standard deviation of such a count is
            // √(600 × 1/3 × 2/3) ≈ 11.5, so a tolerance of 50 leaves wide room for chance.
            for (RewardType t : {RewardType::Role, RewardType::Stair, RewardType::Coin})
                EXPECT_NEAR(seen[t], fillings / 3, 50);
        } else {
            EXPECT_EQ(seen[RewardType::Role], 0);
            // The share of the role skins goes to coins: 200 + 200 = 400.
            EXPECT_NEAR(seen[RewardType::Coin], 2 * fillings / 3, 60);
        }
    }
}

TEST(RewardManager, KeysVanishFromTheLastAndRefillsLeadToOnlyTheContinueButton) {
    RewardsScene h;
    h.Load();
    h.OpenRoom();
    Node* ad = h.Find("Reward/Plane/Btn/Button/AdButton");
    Node* cont = h.Find("Reward/Plane/Btn/Button/ContinueButton");
    CanvasGroup* leave = h.Find("Reward/Plane/Btn/NoButton")->GetComponent<CanvasGroup>();
    Node* keys = h.Find("Reward/Plane/RewardContent/BestReward/RewardNum");
    // Taken once: opened boxes stay in the room, so the nine pointers serve all three rounds of
    // three.
    std::vector<Node*> boxes = h.Boxes();
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 3; ++k) {
            Press(boxes[size_t(round * 3 + k)]);
            EXPECT_FALSE(keys->GetChildOrNull(2 - k)->activeSelf());
            EXPECT_EQ(KeysShown(h), 2 - k);
        }
        h.Seconds(1.9f);  // the button bar grows in from 1.5 s after the last key
        EXPECT_GT(h.Find("Reward/Plane/Btn")->localScale().x, 0.5f);
        // Only the first two rounds end in a refill. After the third all nine boxes are open, so
        // no further keys are offered.
        if (round < 2) {
            EXPECT_TRUE(ad->activeSelf());
            EXPECT_EQ(leave->alpha(), 0);
            h.Seconds(2.6f);
            EXPECT_NEAR(leave->alpha(), 1, 0.01);
            h.room().GetMoreRewardNum();
            EXPECT_EQ(KeysShown(h), 3);
            h.Seconds(1);
            EXPECT_NEAR(h.Find("Reward/Plane/Btn")->localScale().x, 0, 0.01);
            EXPECT_TRUE(h.Find("Reward/Plane/RewardContent/Tips/Tip2")->activeSelf());
        }
    }
    EXPECT_FALSE(ad->activeSelf());
    EXPECT_FALSE(h.Find("Reward/Plane/Btn/NoButton")->activeSelf());
    EXPECT_TRUE(cont->activeSelf());
    EXPECT_EQ(h.room().openedCount(), 9);
}

TEST(RewardManager, ARefillDuringTheWaitKeepsTheLeaveButtonHidden) {
    RewardsScene h;
    h.Load();
    h.OpenRoom();
    for (int k = 0; k < 3; ++k) Press(h.Boxes()[size_t(k)]);
    h.Seconds(2);
    h.room().GetMoreRewardNum();
    // This makes 5 s since the last key. Without the refill the leave button would be visible by
    // then, as the test above sees it at 4.5 s, so its fade must have been stopped.
    h.Seconds(3);
    EXPECT_EQ(h.Find("Reward/Plane/Btn/NoButton")->GetComponent<CanvasGroup>()->alpha(), 0);
}

TEST(RewardManager,
     ABoxIsPaidAtThePressAndItsCoinsReachTheCounterAfterPointSixSecondsWithTheCueAtPointEight) {
    RewardsScene h(50);
    h.Load();
    h.OpenRoom();
    Node* box = NormalBoxes(h)[0];
    const int amount = BoxOf(box)->result;
    SoundSource* coin = h.audio().coin.Resolve();
    const int cues = coin->playCount();
    // A position other than zero, so that a return to the box can be told from a plain reset.
    box->FindComponentOrNull<UiRect>("Coin/Icon")->SetAnchoredPosition({30, 40});
    const Vec2 homeOfIcon{30, 40};
    Press(box);
    EXPECT_EQ(box->FindComponentOrNull<Text>("Coin/Content/Text")->text(), std::to_string(amount));
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 50 + amount) << "stored with the press";
    // The steps fall on either side of the two moments: 0.55 s is before 0.6, 0.75 s lies between
    // 0.6 and 0.8, and 0.95 s is after both.
    h.Seconds(0.55f);
    EXPECT_EQ(h.TextAt("Coin/Text"), "50") << "still on its way";
    h.Seconds(0.2f);
    EXPECT_NE(h.TextAt("Coin/Text"), "50") << "counting up";
    EXPECT_EQ(coin->playCount(), cues);
    h.Seconds(0.2f);
    EXPECT_EQ(coin->playCount(), cues + 1);
    h.Seconds(1);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 50 + amount);
    Node* icon = box->FindOrNull("Coin/Icon");
    EXPECT_NEAR(icon->localScale().x, 1, 1e-3f) << "the opened box keeps a coin beside its number";
    EXPECT_EQ(icon->GetComponent<UiRect>()->anchoredPosition(), homeOfIcon) << "back in its box";
}

TEST(RewardManager, ASecondPressOnAnOpenedBoxSpendsNoKeyAndPaysNothing) {
    RewardsScene h(0);
    h.Load();
    h.OpenRoom();
    Node* box = NormalBoxes(h)[0];
    Press(box);
    h.Frames(5);
    Press(box);  // its button is still shrinking
    EXPECT_EQ(h.room().keysLeft(), 2);
    EXPECT_EQ(h.room().openedCount(), 1);
    h.Seconds(2);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), BoxOf(box)->result);
}

TEST(RewardManager, ASkinWonInABoxIsOwnedAtOnceAndShownInTheShop) {
    RewardsScene h;
    h.Load();
    h.OpenRoom();
    // Make the best box a known skin: the eleventh stair skin (page 1, slot 1).
    RewardBox* best = BoxOf(BestBox(h));
    // Set before the press, because type and result are read from the box when it opens. Skin 10
    // is page 1, slot 1 (1 × 9 + 1), so it is stored as 1 under Stair_1 but as 10 in
    // unlockStairSkin.
    best->type = RewardType::Stair;
    best->result = 10;
    SoundSource* confetti = h.audio().confetti.Resolve();
    const int cues = confetti->playCount();
    Press(&best->node());
    EXPECT_EQ(Prefs::GetString("Stair_1", ""), R"({"unLuckData":[1]})");
    EXPECT_NE(std::find(LocalData::unlockStairSkin.begin(), LocalData::unlockStairSkin.end(), 10),
              LocalData::unlockStairSkin.end());
    EXPECT_TRUE(h.Unlocked(SkinType::Stair, 1, 1));
    EXPECT_TRUE(best->node().FindOrNull("Skin/Content/Stair")->activeSelf());
    EXPECT_TRUE(h.Find("Reward/Plane/RewardContent/BestReward/Content/Get")->activeSelf());
    EXPECT_TRUE(h.Find("Reward/Plane/Effects/Confetti")->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_EQ(confetti->playCount(), cues + 1);
}

TEST(RewardManager, CoinsOnTheirWayWhenTheSceneIsLeftAreCreditedOnce) {
    RewardsScene h(10);
    h.Load();
    h.OpenRoom();
    int won = 0;
    for (Node* b : NormalBoxes(h)) {
        // Limits the loop to one press: amounts are at least 100, so won is non-zero after the
        // first pass.
        if (won) break;
        won = BoxOf(b)->result;
        Press(b);
    }
    // Too early for the coins to reach the counter, which takes 0.6 s. They were paid at the
    // press, so leaving now must neither lose them nor pay them again.
    h.Seconds(0.3f);
    h.room().BackHome();
    h.Seconds(1);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), 10 + won);
    EXPECT_EQ(LocalData::coin, 10 + won);
}

TEST(RewardManager, AVisitLeftOpenByAKillOpensAgainAsItWasAndEndsWhenThePlayerLeaves) {
    RewardsScene h(0);
    h.Load();
    h.OpenRoom();
    Press(NormalBoxes(h)[0]);
    Press(BestBox(h));
    h.Seconds(2);
    struct Seen {
        RewardType type;
        int result;
        bool opened;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> before;
    // Copied by value, since Load builds the scene anew and the old box pointers no longer hold.
    for (Node* b : h.Boxes()) before.push_back({BoxOf(b)->type, BoxOf(b)->result, BoxOf(b)->opened});
    const int coins = Prefs::GetInt("GameCoin", -1);

    h.Load();  // the next start: the map scene anew on the same store
    h.Frames(2);
    ASSERT_TRUE(h.Find("Reward/Plane")->activeSelf()) << "the room opens by itself";
    std::vector<Seen> after;
    for (Node* b : h.Boxes()) after.push_back({BoxOf(b)->type, BoxOf(b)->result, BoxOf(b)->opened});
    EXPECT_EQ(after, before);
    EXPECT_EQ(h.room().keysLeft(), 1);
    EXPECT_EQ(h.room().openedCount(), 2);
    EXPECT_EQ(KeysShown(h), 1);
    EXPECT_EQ(h.Boxes()[0]->FindOrNull("Btn")->localScale().x, BoxOf(h.Boxes()[0])->opened ? 0 : 1);

    for (Node* b : h.Boxes())
        if (BoxOf(b)->opened) Press(b);  // opened before the kill: no key, no second payout
    EXPECT_EQ(h.room().keysLeft(), 1);
    Node* closed = nullptr;
    // The best box is already open, so any closed box is Normal and its result is coins.
    for (Node* b : h.Boxes())
        if (!BoxOf(b)->opened) closed = b;
    Press(closed);
    EXPECT_EQ(Prefs::GetInt("GameCoin", -1), coins + BoxOf(closed)->result);
    h.room().BackHome();
    EXPECT_EQ(Prefs::GetString("RewardRoom", "?"), "") << "left: no visit to open again";
}

TEST(RewardVisit, ARecordThatIsNoWholeVisitIsNone) {
    RewardVisit visit;
    // A consistent visit: only box 4 is opened, and two of three keys are left. Raising opened to
    // 2 further down breaks the match with the boxes.
    for (int i = 0; i < RewardManager::kBoxes; ++i) visit.boxes.push_back({3, 100 + i, i == 4});
    visit.keys = 2;
    visit.opened = 1;
    // ASSERT, because the next line uses the result without a check.
    ASSERT_TRUE(RewardVisit::FromJson(visit.ToJson(), RewardManager::kBoxes));
    EXPECT_EQ(RewardVisit::FromJson(visit.ToJson(), RewardManager::kBoxes)->ToJson(), visit.ToJson());
    for (const char* bad :
         {"", "{}", "[]", "not json", R"({"boxes":[],"keys":3,"opened":0,"refills":0})",
          R"({"boxes":[{"type":9,"result":1,"opened":false}],"keys":3,"opened":0,"refills":0})"})
        EXPECT_FALSE(RewardVisit::FromJson(bad, RewardManager::kBoxes)) << bad;
    visit.opened = 2;  // counts that do not fit the boxes
    EXPECT_FALSE(RewardVisit::FromJson(visit.ToJson(), RewardManager::kBoxes));
}

}  // namespace
}  // namespace plovane
