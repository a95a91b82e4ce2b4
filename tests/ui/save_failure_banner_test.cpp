/*
 * Checks that a reported write failure brings up the banner for its set time, and that a later
 * report in the same run does not bring it back. The failure is reported through a static call,
 * and the banner reacts in the frames that follow.
 */
#include "ui/save_failure_banner.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

struct BannerFixture : test::EngineFixture {
    Node* banner = nullptr;

    BannerFixture() {
        Node* holder = root->CreateChild("SaveFailed");
        banner = holder->CreateChild("Banner");
        holder->AddComponent<SaveFailureBanner>()->showSeconds = 2;
        Frames(1);
    }
};

TEST(SaveFailureBanner, ShowsOnceAFailedWriteIsReportedThenHides) {
    BannerFixture f;
    EXPECT_FALSE(f.banner->activeSelf()) << "hidden while saving works";
    f.Frames(30);
    EXPECT_FALSE(f.banner->activeSelf());
    SaveFailureBanner::ReportFailure();
    f.Frames(1);
    EXPECT_TRUE(f.banner->activeSelf());
    // With the frame before, 111 frames or 1.85 s have passed, just under showSeconds; the next 20
    // bring it to about 2.18 s.
    f.Frames(110);
    EXPECT_TRUE(f.banner->activeSelf()) << "on screen for its two seconds";
    f.Frames(20);
    EXPECT_FALSE(f.banner->activeSelf());
    EXPECT_TRUE(SaveFailureBanner::shownThisRun());
}

TEST(SaveFailureBanner, ShowsOnlyOncePerRunHoweverOftenWritesFail) {
    BannerFixture f;
    SaveFailureBanner::ReportFailure();
    f.Frames(200);
    ASSERT_FALSE(f.banner->activeSelf());
    SaveFailureBanner::ReportFailure();
    f.Frames(5);
    EXPECT_FALSE(f.banner->activeSelf());
}

}  // namespace
}  // namespace plovane
