/*
 * Checks the mission-end screen through its free functions: the drawing of the result, the filling
 * of the statistics rows and the choice of the next screen. The drawing tests fill an
 * SMissionEndFacts, draw it into a test frame and read pixels back, so bar lengths and rows are
 * measured as they appear. The other tests compare plain return values. The global font
 * g_pFontMisc2 is shared state that the fixture saves and restores around each test.
 */
#include "Mission/MissionCounters.h"
#include "Screens/MissionEndDraw.h"
#include "Screens/PanelFixture.h"

#include <gtest/gtest.h>

namespace {

// The 1024 x 768 layout: bars from x 290, 589 wide, 21 high; score at y 331, money at 402.
constexpr int kBarX = 290, kBarW = 589;
// The offset of 10 reads the middle row of a bar 21 high, away from its upper and lower edges.
constexpr int kScoreY = 331 + 10, kMoneyY = 402 + 10;

class MissionEndTest : public kv2test::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        m_pOldMisc2 = g_pFontMisc2;
    }
    void TearDown() override {
        g_pFontMisc2 = m_pOldMisc2;
        PanelFixture::TearDown();
    }
    // The coloured length of a bar's row, read back from the frame.
    static int LitLength(int y) {
        // Counts from the left end to the first black pixel, so the frame must be cleared to black
        // first. The limit lies 5 pixels past the full width, which lets a bar that is too long
        // show up as an error.
        int n = 0;
        while (n < kBarW + 5 && kv2test::PixelAt(kBarX + n, y) != 0)
            ++n;
        return n;
    }

private:
    CBitmapFont* m_pOldMisc2 = nullptr;
};

TEST_F(MissionEndTest, BarsShowTheScoreAndTheShareOfMoneySpent) {
    struct Case {
        const char* what;
        int32_t score, budget, money;
        int scoreLength, moneyLength;
    } cases[] = {
        {"score 0, nothing spent", 0, 10000, 10000, 0, 0},
        {"score 100, a quarter spent", 100, 10000, 7500, kBarW, kBarW / 4},
        {"money 0 of 0", 50, 0, 0, kBarW / 2, 0},
        {"unlimited money", 50, -1, -1, kBarW / 2, 0},
        {"money above the budget", 50, 1000, 2000, kBarW / 2, 0},
        {"a budget far above the bar's width", 50, 2000000000, 1000000000, kBarW / 2, kBarW / 2},
    };
    // The bars have to be drawn without this font too.
    g_pFontMisc2 = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        SMissionEndFacts f;
        f.score = c.score;
        // The money bar shows the share spent: 7500 left of 10000 is a quarter. A budget of 0 or
        // -1, or more money than budget, gives an empty bar. With a budget of 2000000000,
        // multiplying by the width of 589 would overflow 32 bits.
        f.budget = c.budget;
        f.money = c.money;
        f.mask = 0;
        DrawMissionEndResult(f, false);
        EXPECT_NEAR(LitLength(kScoreY), c.scoreLength, 1);
        EXPECT_NEAR(LitLength(kMoneyY), c.moneyLength, 1);
    }
    // Score: red at the left end, green at the right; money the other way round.
    ASSERT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
    SMissionEndFacts f;
    f.score = 100;
    f.budget = 100;
    // No money left means the whole budget is spent, so this bar is full too and both of its ends
    // can be read.
    f.money = 0;
    DrawMissionEndResult(f, false);
    auto red = [](int x, int y) { return kv2test::PixelAt(x, y) >> 16 & 0xFF; };
    auto green = [](int x, int y) { return kv2test::PixelAt(x, y) >> 8 & 0xFF; };
    EXPECT_GE(red(kBarX, kScoreY), 0xF0u);
    EXPECT_LE(green(kBarX, kScoreY), 0x10u);
    EXPECT_LE(red(kBarX + kBarW - 1, kScoreY), 0x10u);
    EXPECT_GE(green(kBarX + kBarW - 1, kScoreY), 0xF0u);
    EXPECT_LE(red(kBarX, kMoneyY), 0x10u);
    EXPECT_GE(green(kBarX, kMoneyY), 0xF0u);
    EXPECT_GE(red(kBarX + kBarW - 1, kMoneyY), 0xF0u);
    EXPECT_LE(green(kBarX + kBarW - 1, kMoneyY), 0x10u);
    // A quarter of 589 is 147.25, and the fraction is dropped.
    EXPECT_EQ(MoneyBarLength(kBarW, 10000, 7500), 147);
}

TEST_F(MissionEndTest, StatisticsRowsFollowTheMask) {
    g_pFontMisc2 = font.get();
    SMissionEndFacts f;
    // Bits 0, 2 and 4 are set. Bits 0 to 3 stand for the four rows at x 160 from top to bottom,
    // bits 4 and 5 for the two at x 540.
    f.mask = 0b010101;
    DrawMissionEndResult(f, false);
    struct Row {
        int x, y;
        bool shown;
    } rows[] = {{160, 524, true},  {160, 558, false}, {160, 592, true},
                {160, 626, false}, {540, 524, true},  {540, 558, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y + r.x);
        EXPECT_EQ(kv2test::PixelAt(r.x + 1, r.y + 1) == 0xFFFFFFu, r.shown);
    }

    CMissionCounters c;
    c.DeadTaskforce = -3;
    c.InjuredCivils = 4;
    c.InjuredRole3 = 2;
    c.DestroyedCivilCars = -5;
    c.DestroyedApplicationVehicles = 3;
    c.BurnedHouses = 7;
    int32_t values[kStatisticsRows] = {};
    // The injured add up, 4 and 2 making 6. The counters of -3 and -5 must not bring a negative
    // number into a row, and the last row still shows its 3.
    FillStatisticsRows(c, values);
    EXPECT_EQ(std::vector<int32_t>(values, values + kStatisticsRows), (std::vector<int32_t>{0, 0, 0, 6, 7, 3}));
}

TEST(MissionEndNext, AClickLeadsByTheResult) {
    // A loss is decided first and leads to the main menu even with an award or after mission 26. A
    // won mission 4 with an award goes to the award. Without one, 26 leads to the credits and 5 to
    // the next mission.
    struct Case {
        bool lost, award;
        int32_t mission;
        EMissionEndNext next;
    } cases[] = {
        {true, false, 5, EMissionEndNext::kMainMenu},     {true, true, 4, EMissionEndNext::kMainMenu},
        {false, true, 4, EMissionEndNext::kAward},        {false, false, 26, EMissionEndNext::kCredits},
        {false, false, 5, EMissionEndNext::kNextMission}, {true, false, 26, EMissionEndNext::kMainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        EXPECT_EQ(ChooseMissionEndNext(c.lost, c.award, c.mission), c.next);
    }
}

} // namespace
