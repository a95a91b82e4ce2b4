/*
 * Drives the skin shop on a scene built in code and checks what a first start unlocks, how a
 * selection is stored and shown, how a coin draw charges, saves and reveals its prize, and how the
 * two lists trade places. Saved progress goes into Prefs before Load(); then controls are clicked,
 * frames are run by hand, and results are read back from the nodes, the controller, LocalData and
 * Prefs. A skin number is page * 9 + slot, while a page's saved list holds slot numbers within
 * that page.
 */
#include "rewards/skin_controller.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/scene/random.h"
#include "platform/services/prefs.h"
#include "progress/local_data.h"
#include "support/rewards_scene.h"

namespace plovane {
namespace {

using test::RewardsScene;

// The default of -1 keeps a balance that was never saved apart from a saved 0, which is what a
// draw leaves of exactly 5000 coins.
int StoredCoins() {
    return Prefs::GetInt("GameCoin", -1);
}

/// Which "Anim" highlight of page `page` is lit, or -1.
int LitSlot(RewardsScene& h, SkinType type, int page) {
    // Scans upward and stops at the first lit slot, so with two lit at once the lower number is
    // reported.
    for (int s = 0; s < 9; ++s)
        if (h.Slot(type, page, s)->FindOrNull("Anim")->activeSelf()) return s;
    return -1;
}

TEST(SkinController, AFirstStartUnlocksAndSelectsSlotZeroOfPageZeroInBothLists) {
    RewardsScene h;
    h.Load();
    for (SkinType type : {SkinType::Role, SkinType::Stair}) {
        EXPECT_TRUE(h.Unlocked(type, 0, 0));
        // Slot 1 of page 0 and slot 0 of page 1 would show an unlock that spread over the page or
        // over the other pages.
        EXPECT_FALSE(h.Unlocked(type, 0, 1));
        EXPECT_FALSE(h.Unlocked(type, 1, 0));
        EXPECT_TRUE(h.Slot(type, 0, 0)->FindComponentOrNull<Toggle>("UnLock")->isOn());
    }
    // roleData is split by page and holds slots; unlockRoleSkin is one list of skin numbers across
    // the pages. On page 0 the two agree, as 0 * 9 + 0 = 0.
    EXPECT_EQ(h.shop().roleData[0].unLuckData, std::vector<int32_t>{0});
    EXPECT_TRUE(h.shop().roleData[1].unLuckData.empty());
    EXPECT_EQ(LocalData::unlockRoleSkin, std::vector<int32_t>{0});
    EXPECT_EQ(LocalData::unlockStairSkin, std::vector<int32_t>{0});
    EXPECT_TRUE(
        h.engine.scenes().activeScene()->FindOrNull("Player")->FindOrNull("Model/Role0")->activeSelf());
}

TEST(SkinController, TheSelectedRoleSkinIsShownAtSceneStart) {
    RewardsScene h;
    Prefs::SetString("Role_1", R"({"unLuckData":[3]})");
    // Skin 12 is page 1, slot 3 (1 * 9 + 3), the slot that Role_1 lists as unlocked.
    Prefs::SetInt("RoleSkin", 12);
    // Called between the Prefs write and Load(), so that LocalData already has the selection when
    // the scene starts.
    LocalData::GetCurSkin();
    h.Load();
    Node* model = h.engine.scenes().activeScene()->FindOrNull("Player")->FindOrNull("Model");
    EXPECT_TRUE(model->GetChildOrNull(12)->activeSelf());
    EXPECT_FALSE(model->GetChildOrNull(0)->activeSelf());
    EXPECT_TRUE(h.Slot(SkinType::Role, 1, 3)->FindComponentOrNull<Toggle>("UnLock")->isOn());
}

// Starts one coin under the price of 5000 and crosses it with the shop open, so the button has to
// follow the balance without the shop being reopened.
TEST(SkinController, TheUnlockButtonLooksUnavailableBelowThePriceAndComesBackAtIt) {
    RewardsScene h(4999);
    h.Load();
    h.shop().OpenButton();
    h.Frames(1);
    Button* unlock = h.ViewButton(SkinType::Role, "BottomBtn/UnlockBtn");
    const Color green{0.2f, 0.8f, 0.4f, 1};  // the scene's colour
    EXPECT_FALSE(unlock->node().GetComponent<Image>()->color() == green) << "greyed with 4999 coins";
    EXPECT_TRUE(unlock->interactable()) << "still pressed, to show the tip";
    LocalData::HandleCoin(1);
    h.Frames(1);
    EXPECT_TRUE(unlock->node().GetComponent<Image>()->color() == green) << "5000 coins buy a draw";
}

TEST(SkinController, TooFewCoinsShowTheTipAndPayNothing) {
    RewardsScene h(4999);
    h.Load();
    h.shop().OpenButton();
    h.ViewButton(SkinType::Role, "BottomBtn/UnlockBtn")->Click();
    h.Seconds(0.5f);
    Image* tip = h.Find("SkinShop/Plane/TipNeedCoin")->GetComponent<Image>();
    EXPECT_NEAR(tip->alpha(), 1, 0.05);
    EXPECT_FALSE(h.shop().isDrawing());
    h.Seconds(2);
    EXPECT_EQ(tip->alpha(), 0);
    EXPECT_EQ(StoredCoins(), 4999);
    // The one entry is slot 0 from the first start, so no prize was added.
    EXPECT_EQ(h.shop().roleData[0].unLuckData.size(), 1u);
}

// Follows one draw in order: the press stores the prize in the page data, Prefs and LocalData
// while its slot still looks locked, ten flashes follow, and then the slot opens. Because saving
// comes first, leaving in the middle of the flashes does not lose the prize.
TEST(SkinController, ADrawSavesThePrizeBeforeTheFirstFlashThenShowsIt) {
    RewardsScene h(5000);
    h.Load();
    h.shop().OpenButton();
    h.ViewButton(SkinType::Role, "BottomBtn/UnlockBtn")->Click();
    // Saved at the press, before anything is lit.
    ASSERT_EQ(h.shop().roleData[0].unLuckData.size(), 2u);
    // The prize is appended behind slot 0, hence index 1; the size assertion above guards this
    // access.
    const int prize = h.shop().roleData[0].unLuckData[1];
    EXPECT_EQ(Prefs::GetString("Role_0", ""), "{\"unLuckData\":[0," + std::to_string(prize) + "]}");
    EXPECT_EQ(LocalData::unlockRoleSkin, (std::vector<int32_t>{0, prize}));
    EXPECT_TRUE(h.shop().isDrawing());
    EXPECT_FALSE(h.Unlocked(SkinType::Role, 0, prize));

    // Flashes never light one slot twice in a row, and the first avoids slot 0 (lit last: none yet).
    std::vector<int> flashes;
    // A dark frame sets this back to -1, so slot 3, dark, slot 3 is recorded as 3, 3 and fails the
    // comparison below, while slot 3 held over several frames counts once.
    int last = -1;
    for (int f = 0; f < 90; ++f) {
        int lit = LitSlot(h, SkinType::Role, 0);
        if (lit >= 0 && lit != last) flashes.push_back(lit);
        last = lit;
        h.Frames(1);
    }
    // The 90 frames have to end before the prize's own blinks, which would be counted as further
    // flashes.
    ASSERT_EQ(flashes.size(), 10u);
    EXPECT_NE(flashes[0], 0);
    for (size_t i = 1; i < flashes.size(); ++i) EXPECT_NE(flashes[i], flashes[i - 1]);
    for (int slot : flashes) EXPECT_NE(slot, 0) << "slot 0 was unlocked before the draw";

    h.Seconds(1);
    EXPECT_TRUE(h.Unlocked(SkinType::Role, 0, prize));
    EXPECT_FALSE(h.shop().isDrawing());
    EXPECT_EQ(StoredCoins(), 0);
}

TEST(SkinController, ThePageLastLockedSlotGivesNoFlashesAndThenDisablesTheUnlockButton) {
    RewardsScene h(5000);
    // Slot 4 is the only gap on page 1, so the random draw has a single outcome and the test can
    // name the prize.
    Prefs::SetString("Role_1", R"({"unLuckData":[0,1,2,3,5,6,7,8]})");
    h.Load();
    h.shop().OpenButton();
    h.Frames(1);  // the lists set themselves up on their first frame
    // The page is set directly instead of by a swipe, so RefreshList() is needed to bring the list
    // in line with it.
    h.shop().nowIndex = 1;
    h.shop().RefreshList();
    Button* unlock = h.ViewButton(SkinType::Role, "BottomBtn/UnlockBtn");
    ASSERT_TRUE(unlock->interactable());
    unlock->Click();
    std::set<int> lit;
    // Sampled on each frame because the highlight goes dark between blinks; a flash on another
    // slot would leave a second number in the set.
    for (int f = 0; f < 150; ++f) {
        if (int s = LitSlot(h, SkinType::Role, 1); s >= 0) lit.insert(s);
        h.Frames(1);
    }
    EXPECT_EQ(lit, std::set<int>{4});  // only the prize's three blinks
    EXPECT_TRUE(h.Unlocked(SkinType::Role, 1, 4));
    EXPECT_FALSE(unlock->interactable());
}

TEST(SkinController, TappingSlotFourOnPageTwoSelectsSkin22) {
    // Three role pages give models 0 to 26, so skin 2 * 9 + 4 = 22 exists; the default two pages
    // would stop at 17.
    RewardsScene h(0, 3, 2);
    Prefs::SetString("Role_2", R"({"unLuckData":[4]})");
    h.Load();
    h.shop().OpenButton();
    h.Frames(1);  // the lists set themselves up on their first frame
    h.shop().nowIndex = 2;
    h.TapSlot(SkinType::Role, 2, 4);
    EXPECT_EQ(LocalData::curRoleSkin, 22);
    EXPECT_EQ(Prefs::GetInt("RoleSkin", -1), 22);
    Node* models = h.engine.scenes().activeScene()->FindOrNull("SkinModel")->FindOrNull("Role/Model");
    EXPECT_TRUE(models->GetChildOrNull(22)->activeSelf());
    EXPECT_FALSE(models->GetChildOrNull(0)->activeSelf());
    // This slot goes off although it is on another page, since the toggles of a list share one
    // group.
    EXPECT_FALSE(h.Slot(SkinType::Role, 0, 0)->FindComponentOrNull<Toggle>("UnLock")->isOn());
}

TEST(SkinController, ATogglePressedWhileAnotherControlIsSelectedChangesNoSkin) {
    RewardsScene h;
    Prefs::SetString("Role_0", R"({"unLuckData":[0,5]})");
    h.Load();
    h.events.SetSelected(h.ViewButton(SkinType::Role, "BottomBtn/AdBtn"));
    // Click() alone leaves the event system's selection on AdBtn, unlike TapSlot(), which selects
    // the toggle first. A toggle that flips without being the selected control is not taken as a
    // choice of skin.
    h.Slot(SkinType::Role, 0, 5)->FindComponentOrNull<Toggle>("UnLock")->Click();
    EXPECT_EQ(LocalData::curRoleSkin, 0);
}

TEST(SkinController, ClosingTheShopPutsTheSelectionOnThePlayerAndTheSceneStairs) {
    RewardsScene h;
    Prefs::SetString("Role_1", R"({"unLuckData":[2]})");
    Prefs::SetString("Stair_0", R"({"unLuckData":[0,7]})");
    h.Load();
    h.shop().OpenButton();
    h.Frames(1);  // the lists set themselves up on their first frame
    h.shop().nowIndex = 1;
    h.TapSlot(SkinType::Role, 1, 2);
    h.TapSlot(SkinType::Stair, 0, 7);
    h.shop().BackButton();
    Scene& scene = *h.engine.scenes().activeScene();
    Node* player = scene.FindOrNull("Player")->FindOrNull("Model");
    // The loops visit each model, so the old one must be off as well as the new one on: role 1 * 9
    // + 2 = 11, stair 0 * 9 + 7 = 7.
    for (int i = 0; i < player->childCount(); ++i)
        EXPECT_EQ(player->GetChildOrNull(i)->activeSelf(), i == 11) << i;
    Node* stair = scene.FindOrNull("SceneMap")->FindOrNull("SceneStair/Left/Stair0");
    for (int i = 0; i < stair->childCount(); ++i)
        EXPECT_EQ(stair->GetChildOrNull(i)->activeSelf(), i == 7) << i;
    // The models change at the press, while the panel stays active for its closing and is off by
    // 0.8 seconds.
    EXPECT_TRUE(h.Find("SkinShop/Plane")->activeSelf());
    h.Seconds(0.8f);
    EXPECT_FALSE(h.Find("SkinShop/Plane")->activeSelf());
}

TEST(SkinController, TheBackListsTabBringsItToTheFrontHalfwayThroughTheSwap) {
    RewardsScene h;
    h.Load();
    h.shop().OpenButton();
    h.Frames(1);
    Node* role = h.Find("SkinShop/Plane/ViewList/RoleView");
    Node* stair = h.Find("SkinShop/Plane/ViewList/StairView");
    role->SetSiblingIndex(1);  // later siblings are drawn over earlier ones: the role list in front
    h.ViewButton(SkinType::Stair, "SelectBtn")->Click();
    // The list type and the tab buttons change at the click; only the drawing order waits.
    EXPECT_EQ(h.shop().skinType, SkinType::Stair);
    EXPECT_TRUE(h.ViewButton(SkinType::Role, "SelectBtn")->node().activeSelf());
    EXPECT_FALSE(h.ViewButton(SkinType::Stair, "SelectBtn")->node().activeSelf());
    EXPECT_TRUE(role->FindOrNull("TapTip")->activeSelf());
    // The checks at 0.2 and 0.3 seconds bracket the moment when the siblings change places.
    h.Seconds(0.2f);
    EXPECT_GT(role->GetSiblingIndex(), stair->GetSiblingIndex()) << "swapped too early";
    h.Seconds(0.1f);
    EXPECT_LT(role->GetSiblingIndex(), stair->GetSiblingIndex()) << "the stair list is not in front";
    h.ViewButton(SkinType::Role, "SelectBtn")->Click();
    h.Seconds(0.6f);
    EXPECT_EQ(h.shop().skinType, SkinType::Role);
    EXPECT_GT(role->GetSiblingIndex(), stair->GetSiblingIndex());
}

TEST(SkinController, UnlockedListsHoldEachSkinOnceAfterSeveralLoads) {
    RewardsScene h;
    Prefs::SetString("Role_0", R"({"unLuckData":[0,3,3,42]})");  // a duplicate and a slot no page has
    // LocalData's lists are static and outlive a scene, so a start that appended blindly would
    // repeat its entries on each load. Of the saved slots, the second 3 is dropped, and so is 42,
    // as slots end at 8.
    for (int i = 0; i < 3; ++i) h.Load();
    EXPECT_EQ(LocalData::unlockRoleSkin, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(LocalData::unlockStairSkin, std::vector<int32_t>{0});
}

TEST(SkinController, TheCoinGiftIsCreditedOnceEvenWhenTheSceneIsLeftAtOnce) {
    RewardsScene h(100);
    h.Load();
    h.shop().OpenButton();
    h.shop().GetMoreCoin();
    h.Frames(1);
    // Leaves one frame after the gift, before any effect spread over time could finish. 100 + 1000
    // = 1100 must stand in both stores: 100 would mean a lost gift, 2100 one credited twice.
    h.Load("Map3");
    h.Seconds(1);
    EXPECT_EQ(StoredCoins(), 1100);
    EXPECT_EQ(LocalData::coin, 1100);
}

}  // namespace
}  // namespace plovane
