#include "platform/scene/random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/scene/engine.h"

namespace plovane {
namespace {

std::vector<double> Draws(uint32_t seed) {
    Random::Seed(seed);
    std::vector<double> draws;
    for (int i = 0; i < 200; ++i) {
        draws.push_back(Random::Range(0, 1000));
        draws.push_back(Random::Range(-2.5f, 7.0f));
    }
    return draws;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Engine engine;  // the draws come from the current engine
    EXPECT_EQ(Draws(20240601), Draws(20240601));
    EXPECT_NE(Draws(20240601), Draws(20240602));
}

TEST(Random, DrawsAreFixedForASeedOnEveryStandardLibrary) {
    Engine engine;  // the draws come from the current engine
    // The engine's output is fixed by the standard; the ranges are our own arithmetic, so these
    // values hold everywhere. A change here changes every seeded run.
    Random::Seed(5489);
    EXPECT_EQ(Random::NextUInt32(), 3499211612u);
    Random::Seed(42);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{37, 79, 95, 18, 73, 77}));  // (draw * 100) >> 32: no rejection here
    // The seventh draw, 2571218620, keeps its top 24 bits: 10043822 of 2^24 - 1 steps.
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 10043822.0f / 16777215.0f);
}

TEST(Random, ANewEngineStartsAFreshUnseededSequence) {
    {
        Engine first;
        Random::Seed(99);
        Random::NextUInt32();
    }
    Engine second;
    EXPECT_EQ(Random::NextUInt32(), 3499211612u);  // std::mt19937's default seed, 5489
}

TEST(Random, AnIntegerRangeHoldsItsBottomButNeverItsTop) {
    Engine engine;  // the draws come from the current engine
    Random::Seed(7);
    bool sawBottom = false, sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        const int value = Random::Range(30, 120);
        ASSERT_GE(value, 30);
        ASSERT_LT(value, 120);
        sawBottom = sawBottom || value == 30;
        sawTop = sawTop || value == 119;
    }
    EXPECT_TRUE(sawBottom);
    EXPECT_TRUE(sawTop);
    for (int i = 0; i < 1000; ++i) {
        const int value = Random::Range(INT_MIN, INT_MAX);  // the widest span must not overflow
        ASSERT_LT(value, INT_MAX);
        ASSERT_EQ(Random::Range(-3, -2), -3);
    }
}

TEST(Random, AFloatRangeStaysWithinBothEnds) {
    Engine engine;  // the draws come from the current engine
    Random::Seed(11);
    struct Span {
        float low, high;
    };
    const Span spans[] = {
        {0, 1}, {-2.5f, 7}, {1, std::nextafter(1.0f, 2.0f)}, {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}};
    for (const Span& span : spans) {
        SCOPED_TRACE(testing::Message() << span.low << " .. " << span.high);
        float lowest = span.high, highest = span.low;
        for (int i = 0; i < 5000; ++i) {
            const float value = Random::Range(span.low, span.high);
            ASSERT_GE(value, span.low);
            ASSERT_LE(value, span.high);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        const float width = span.high / 2 - span.low / 2;     // halves: FLT_MAX - -FLT_MAX overflows
        EXPECT_LT(lowest / 2 - span.low / 2, width * 0.01f);  // the draws reach both ends
        EXPECT_LT(span.high / 2 - highest / 2, width * 0.01f);
    }
}

TEST(Random, ADegenerateRangeGivesItsMinimum) {
    Engine engine;  // the draws come from the current engine
    EXPECT_EQ(Random::Range(7, 7), 7);
    EXPECT_EQ(Random::Range(7, 3), 7);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(Random::Range(5.0f, 2.0f), 5.0f);
}

}  // namespace
}  // namespace plovane
