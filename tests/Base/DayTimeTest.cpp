#include "Base/DayTime.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

namespace {

int g_minutes = -1;
int Clock() { return g_minutes; }

class DayTimeTest : public ::testing::Test {
protected:
    void SetUp() override { SetDayClockSource(Clock); }
    void TearDown() override { SetDayClockSource(nullptr); }
    static void At(int h, int m) { g_minutes = h * 60 + m; }
};

} // namespace

TEST_F(DayTimeTest, Phases) {
    const int cases[][3] = {{4, 59, 6},  {5, 0, 0},  {9, 59, 0}, {10, 0, 1},  {11, 59, 1}, {12, 0, 2},
                            {15, 59, 2}, {16, 0, 3}, {18, 0, 4}, {20, 30, 5}, {22, 0, 6},  {0, 0, 6}};
    for (const auto& c : cases) {
        At(c[0], c[1]);
        EXPECT_EQ(GetDayPhase(), c[2]) << c[0] << ":" << c[1];
    }
    At(12, 0);
    EXPECT_FALSE(NextLampState(true));
    At(23, 0);
    EXPECT_TRUE(NextLampState(false));
}

TEST_F(DayTimeTest, DaylightColour) {
    // A sixth of the way from 23:00 (29, 32, 40) to 05:00 (33, 48, 56), truncated: (29, 34, 42).
    At(0, 0);
    EXPECT_EQ(GetDaylightColor(), 0xFF1D222Au);
    At(12, 0);
    EXPECT_EQ(GetDaylightColor(), 0xFFFFFFFFu);
    At(15, 59);
    EXPECT_EQ(GetDaylightColor(), 0xFFFFFFFFu);
    // Halfway from 16:00 (255, 255, 255) to 17:00 (249, 249, 210): (252, 252, 232).
    At(16, 30);
    EXPECT_EQ(GetDaylightColor(), 0xFFFCFCE8u);
    // A twelfth of the way from 23:00 to 05:00: (29, 33, 41).
    At(23, 30);
    EXPECT_EQ(GetDaylightColor(), 0xFF1D2129u);
    At(7, 0);
    EXPECT_EQ(GetDaylightColor(), 0xFF8285B4u);
}

TEST_F(DayTimeTest, NightShade) {
    struct Case {
        int h, m, alpha;
    };
    // Low at night, rising through the morning, 255 by day, falling in the evening.
    const Case cases[] = {{0, 0, 20}, {3, 0, 20}, {21, 15, 20}, {9, 33, 255}, {12, 0, 255}, {18, 0, 255}};
    for (const Case& c : cases) {
        At(c.h, c.m);
        EXPECT_EQ(GetNightShade(), static_cast<uint32_t>(c.alpha) << 24) << c.h << ":" << c.m;
    }
    At(7, 30);
    uint32_t a = GetNightShade() >> 24;
    EXPECT_GT(a, 20u);
    EXPECT_LT(a, 255u);
    EXPECT_EQ(GetNightShade() & 0xFFFFFFu, 0u);
}

TEST_F(DayTimeTest, FixedValuesWithoutAGameScreen) {
    SetDayClockSource(nullptr);
    EXPECT_EQ(GetDayPhase(), 2);
    EXPECT_EQ(GetNightShade(), 0xFF000000u);
    EXPECT_EQ(GetDaylightColor(), 0xFFFFFFFFu);
    g_minutes = -1;
    SetDayClockSource(Clock);
    EXPECT_EQ(GetDayPhase(), 2);
}

TEST_F(DayTimeTest, WindowLights) {
    At(13, 0);
    Platform::SRand(1);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(NextWindowLightState(true));
    // At night a lit window goes dark when the draw is below 100: the first draw of seed 1 is 41.
    At(23, 0);
    Platform::SRand(1);
    EXPECT_FALSE(NextWindowLightState(true));
    Platform::SRand(1);
    EXPECT_FALSE(NextWindowLightState(false)); // 41 is not below 2
    // In phase 4 a dark window lights up below 10; 18467 keeps it dark, a lit one lit.
    At(18, 0);
    Platform::SRand(1);
    Platform::Rand();
    EXPECT_TRUE(NextWindowLightState(true));
}
