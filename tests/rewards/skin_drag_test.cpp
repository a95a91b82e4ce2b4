/*
 * Drives the shop's paged skin lists with simulated drags and checks the page each one settles on.
 * ShopOpen loads a scene, opens the shop and runs a frame; DragTo then moves the list between a
 * begin and an end event, and the end event picks the page. The choice is read back from SkinDrag,
 * the shop, the page markers and the click sound, which have to agree. Later frames let the list
 * glide to its page.
 */
#include "rewards/skin_drag.h"

#include <gtest/gtest.h>

#include "platform/services/prefs.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/toggle.h"
#include "progress/local_data.h"
#include "support/rewards_scene.h"

namespace plovane {
namespace {

using test::RewardsScene;

struct ShopOpen {
    RewardsScene h;
    explicit ShopOpen(int rolePages) : h(0, rolePages, 2) {
        h.Load();
        h.shop().OpenButton();
        h.Frames(1);
    }
    SkinDrag& drag() { return *list().node().GetComponent<SkinDrag>(); }
    ScrollView& list() { return *h.shop()._roleRect.Resolve(); }
    /// A drag from page 0's value to `endAt`, as the event system reports it.
    int DragTo(float from, float endAt) {
        // The start is set before OnBeginDrag, so the drag is measured from it and not from where
        // an earlier drag left the list.
        list().SetHorizontalNormalizedPosition(from);
        drag().OnBeginDrag({});
        if (endAt != from) list().SetHorizontalNormalizedPosition(endAt);  // else: it never moved
        drag().OnEndDrag({});
        return drag()._nowIndex;
    }
};

TEST(SkinDrag, PageValuesSpreadEvenlyFromZeroToOne) {
    EXPECT_EQ(ShopOpen(3).drag().pageValues(), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(ShopOpen(2).drag().pageValues(), (std::vector<float>{0, 1}));
    EXPECT_EQ(ShopOpen(1).drag().pageValues(), (std::vector<float>{0}));
}

// The end position is nudged by 0.05 before the nearest page is taken. With two pages the border
// is 0.5: 0.46 becomes 0.51 and gives page 1, while 0.44 becomes 0.49 and gives page 0. A single
// page wins from anywhere.
TEST(SkinDrag, ADragEndsOnThePageNearestToWhereItWasNudged) {
    struct Case {
        int pages;
        float from, to;
        int page;
    } cases[] = {
        {3, 0, 0.19f, 0},      // nudged to 0.24
        {3, 0, 0.21f, 1},      // nudged to 0.26
        {3, 0.27f, 0.27f, 0},  // no movement is nudged backwards, to 0.22 (forwards would reach page 1)
        {2, 0, 0.46f, 1},     {2, 0, 0.44f, 0}, {1, 0, 0.9f, 0},
    };
    for (const Case& c : cases) {
        ShopOpen shop(c.pages);
        EXPECT_EQ(shop.DragTo(c.from, c.to), c.page) << c.pages << " pages, " << c.from << " to " << c.to;
        EXPECT_EQ(shop.h.shop().nowIndex, c.page);
        EXPECT_EQ(shop.drag().targetPosition(), shop.drag().pageValues()[size_t(c.page)]);
        EXPECT_TRUE(shop.h.Find("SkinShop/Plane/ViewList/RoleView/CurrentIndex")
                        ->GetChildOrNull(c.page)
                        ->GetComponent<Toggle>()
                        ->isOn());
    }
}

TEST(SkinDrag, APositionExactlyHalfwayBetweenTwoPagesGoesToTheLowerOne) {
    EXPECT_EQ(SkinDrag::NearestPage({0, 0.5f, 1}, 0.25f), 0);
    EXPECT_EQ(SkinDrag::NearestPage({0, 0.5f, 1}, 0.75f), 1);
    EXPECT_EQ(SkinDrag::NearestPage({0, 1}, 0.5f), 0);
    EXPECT_EQ(SkinDrag::NearestPage({0, 1}, 0.5001f), 1);
}

// With three pages 0.1 is nudged to 0.15 and stays on page 0, in silence; 0.4 becomes 0.45, nearer
// to 0.5 than to 0, and clicks once. The Default child shows on a marker that is not the current
// one.
TEST(SkinDrag, OnlyADragThatChangesThePagePlaysTheClickThroughItsMarker) {
    ShopOpen shop(3);
    SoundSource* click = shop.h.audio().check.Resolve();
    int before = click->playCount();
    shop.DragTo(0, 0.1f);
    EXPECT_EQ(click->playCount(), before);
    shop.DragTo(0, 0.4f);
    EXPECT_EQ(click->playCount(), before + 1);
    Node* markers = shop.h.Find("SkinShop/Plane/ViewList/RoleView/CurrentIndex");
    EXPECT_TRUE(markers->FindOrNull("0/Default")->activeSelf());
    EXPECT_FALSE(markers->FindOrNull("1/Default")->activeSelf());
}

TEST(SkinDrag, TheListGlidesToItsPageWhenNotDragged) {
    ShopOpen shop(3);
    shop.DragTo(0, 0.9f);
    shop.h.Seconds(1);
    EXPECT_NEAR(shop.list().horizontalNormalizedPosition(), 1, 0.01);
}

// The saved numbers fit nine skins a page: 19 is 2 * 9 + 1, on the third role page, and 9 is 1 * 9
// + 0, on the second stair page. Both are the last of their list, hence position 1.
TEST(SkinDrag, TheFirstOpeningBringsEachListToThePageOfItsSelectedSkin) {
    RewardsScene h(0, 3, 2);
    Prefs::SetString("Role_2", R"({"unLuckData":[1]})");
    Prefs::SetString("Stair_1", R"({"unLuckData":[0]})");
    Prefs::SetInt("RoleSkin", 19);
    Prefs::SetInt("StairSkin", 9);
    LocalData::GetCurSkin();
    h.Load();
    h.shop().OpenButton();
    h.Seconds(1.5f);
    EXPECT_EQ(h.shop().nowIndex, 2);
    EXPECT_NEAR(h.shop()._roleRect.Resolve()->horizontalNormalizedPosition(), 1, 0.01);
    EXPECT_NEAR(h.shop()._stairRect.Resolve()->horizontalNormalizedPosition(), 1, 0.01);
    EXPECT_EQ(h.shop()._stairRect.Resolve()->node().GetComponent<SkinDrag>()->_nowIndex, 1);
}

}  // namespace
}  // namespace plovane
