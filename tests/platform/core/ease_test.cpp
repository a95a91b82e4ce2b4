#include "platform/core/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plovane {
namespace {

constexpr Ease kAllEases[] = {Ease::Linear,  Ease::OutQuad, Ease::OutCubic,
                              Ease::OutBack, Ease::Flash,   Ease::OutFlash};

TEST(Ease, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
    for (int flashes : {1, 2, 3, 4, 7}) {
        EaseParams params;
        params.flashes = flashes;
        for (Ease ease : kAllEases) {
            SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(ease) << ", flashes " << flashes);
            EXPECT_EQ(Evaluate(ease, 0.0f, params), 0.0f);
            EXPECT_EQ(Evaluate(ease, 1.0f, params), 1.0f);
        }
    }
}

TEST(Ease, ClampsTimeOutsideTheLegAndTreatsNaNAsTheStart) {
    for (Ease ease : kAllEases) {
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 2.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

struct MidCase {
    Ease ease;
    float t;
    float expected;
};

class EaseShape : public testing::TestWithParam<MidCase> {};

TEST_P(EaseShape, HasTheValueOfItsFormulaInsideTheLeg) {
    const MidCase c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Midpoints, EaseShape,
    testing::Values(MidCase{Ease::Linear, 0.5f, 0.5f},              //
                    MidCase{Ease::OutQuad, 0.5f, 0.75f},            // 1 − 0.5²
                    MidCase{Ease::OutCubic, 0.5f, 0.875f},          // 1 − 0.5³
                    MidCase{Ease::OutBack, 0.5f, 1.0876975f},       // already past the end half way
                    MidCase{Ease::Flash, 1.0f / 3, 1.0f},           // first of three legs reaches the end
                    MidCase{Ease::Flash, 0.5f, 0.5f},               // half way back
                    MidCase{Ease::Flash, 2.0f / 3, 0.0f},           // back at the start
                    MidCase{Ease::OutFlash, 1.0f / 3, 1.0f},        // the first swing is full
                    MidCase{Ease::OutFlash, 2.0f / 3, 2.0f / 3}));  // the dip back is a third deep

TEST(Ease, OutBackOvershootsByAboutATenthAndNeverDipsBelowTheStart) {
    float highest = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        float v = Evaluate(Ease::OutBack, static_cast<float>(i) / 1000.0f);
        EXPECT_GE(v, 0.0f);
        highest = std::fmax(highest, v);
    }
    EXPECT_GT(highest, 1.09f);
    EXPECT_LT(highest, 1.11f);
}

TEST(Ease, FlashRoundsAnEvenCountUpSoItStillLandsOnTheEnd) {
    EaseParams two;
    two.flashes = 2;
    EaseParams three;
    three.flashes = 3;
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.95f}) {
        EXPECT_EQ(Evaluate(Ease::Flash, t, two), Evaluate(Ease::Flash, t, three)) << t;
    }
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.99f, two), 0.97f, 1e-4f);  // rising on the last leg
}

TEST(Ease, OutFlashDipsGetShallowerUntilTheValueSettles) {
    EaseParams five;
    five.flashes = 5;
    // The dips of five legs fall at 2/5 and 4/5; each is as deep as the time left.
    float firstDip = Evaluate(Ease::OutFlash, 0.4f, five);
    float secondDip = Evaluate(Ease::OutFlash, 0.8f, five);
    EXPECT_NEAR(firstDip, 0.4f, 1e-5f);
    EXPECT_NEAR(secondDip, 0.8f, 1e-5f);
    EXPECT_EQ(Evaluate(Ease::Flash, 0.4f, five), 0.0f);  // the plain flash dips all the way back
}

}  // namespace
}  // namespace plovane
