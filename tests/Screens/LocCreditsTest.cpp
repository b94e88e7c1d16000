/*
 * Runs the credits show by setting the platform clock to chosen moments and updating the screen
 * once, so 75 seconds pass without waiting. Fades are checked against colours computed from the
 * sample pictures' tints. The other tests cover the ways out of the show, by time, key or click,
 * and what leaving does to the pictures and to a running mission. Times count from the moment the
 * screen was activated, which the fixture notes after switching to it.
 */
#include "MenuScreenFixture.h"

using namespace Platform;

namespace {

class CreditsTest : public kv2test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (Stopped())
            return;
        SwitchScreen(credits);
        start = Clock::GetTickCount();
    }
    // A skip or fatal failure in the base set-up returns to the derived one, which has to ask
    // before it touches the screens.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }
    // The show at that many milliseconds after it began.
    void At(uint32_t ms) {
        // The time is absolute from the start, not added to the last call, so a test can jump
        // straight to any moment.
        Clock::SetTicks(start + ms);
        credits->Update(false);
    }
    // The top line of each sample picture's card crosses the middle column.
    uint32_t CardPixel() {
        DrawFrame();
        return kv2test::PixelAt(512, 768 / 4 + 1);
    }
    uint32_t start = 0;
};

// The sample card's colour of picture i.
uint32_t Tint(int i) {
    // Picture 0 gives red 80, green 200, blue 120, and picture 1 gives 99, 187, 151. The modulo
    // keeps each channel within a byte.
    return static_cast<uint32_t>((80 + i * 19) % 256 << 16 | (200 - i * 13) % 256 << 8 | (120 + i * 31) % 256);
}

// Dims each channel over black, rounding down: 200 at alpha 127 becomes 200 * 127 / 255 = 99.
uint32_t Scaled(uint32_t rgb, int alpha) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= ((rgb >> shift & 0xFF) * static_cast<uint32_t>(alpha) / 255) << shift;
    return out;
}

// Allows 3 steps per channel, since blending in the frame may round differently from the integer
// sums here.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

TEST_F(CreditsTest, PicturesFadeInStandAndFadeOutEightSecondsApart) {
    EXPECT_EQ(credits->GetCursor(), nullptr);
    struct Case {
        uint32_t ms;
        int alpha0, alpha1;
    };
    // A fade lasts 2000 ms, so halfway the alpha is 1000 * 255 / 2000 = 127. Picture 1 starts at
    // 8000, just as picture 0 begins to fade out. An alpha of -1 means not shown.
    const Case cases[] = {
        {0, 0, -1}, {1000, 127, -1}, {2000, 255, -1}, {8000, 255, 0}, {9000, 127, 127}, {10000, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        At(c.ms);
        EXPECT_EQ(credits->m_iElapsed, static_cast<int32_t>(c.ms));
        // While two pictures overlap their light adds up. At 9000 ms red is 80 * 127 / 255 = 39
        // plus 99 * 127 / 255 = 49, together 88.
        uint32_t expected = Scaled(Tint(0), c.alpha0) + (c.alpha1 > 0 ? Scaled(Tint(1), c.alpha1) : 0);
        uint32_t seen = CardPixel();
        EXPECT_TRUE(Near(seen, expected)) << std::hex << seen << " expected " << expected;
    }
    EXPECT_EQ(CLocCredits::PictureAlpha(0, 10001), -1) << "the first has vanished";
    // Picture 8 begins at 8 * 8000 = 64000 and lasts 10000, so 74000 is its last moment, at alpha
    // 0.
    EXPECT_EQ(CLocCredits::PictureAlpha(8, 74000), 0);
    EXPECT_EQ(CLocCredits::PictureAlpha(8, 74001), -1) << "the last has faded out at 74 s";
}

TEST_F(CreditsTest, TheShowEndsBy75AndAHalfSeconds) {
    At(75499);
    EXPECT_EQ(g_pCurrentLocation, credits);
    At(75500);
    EXPECT_EQ(g_pCurrentLocation, menu);
    EXPECT_EQ(g_pPreviousLocation, nullptr) << "the menu offers no way back";
    for (CMPGItem* p : credits->m_pPictures)
        EXPECT_EQ(p, nullptr);
    // Each activation starts from the beginning.
    SwitchScreen(credits);
    // The clock still stands where the finished show left it, so the start has to be read again
    // for the second run.
    start = Clock::GetTickCount();
    At(1000);
    EXPECT_EQ(g_pCurrentLocation, credits);
}

TEST_F(CreditsTest, EscOrAClickThatBeganHereLeaves) {
    EXPECT_FALSE(Key(13));
    EXPECT_EQ(g_pCurrentLocation, credits);
    EXPECT_FALSE(Release(10, 10)) << "a release without a press";
    EXPECT_FALSE(WndProc(WM_RBUTTONUP, 0, MakeLParam(10, 10)));
    EXPECT_EQ(g_pCurrentLocation, credits);
    // Either button may begin the click: a right press followed by a left release leaves the
    // screen.
    EXPECT_TRUE(WndProc(WM_RBUTTONDOWN, 0, MakeLParam(10, 10)));
    EXPECT_TRUE(Release(10, 10));
    EXPECT_EQ(g_pCurrentLocation, menu);

    SwitchScreen(credits);
    EXPECT_FALSE(credits->m_bPressed) << "a press before is forgotten";
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(g_pCurrentLocation, menu);
    EXPECT_EQ(g_pPreviousLocation, nullptr);
}

TEST_F(CreditsTest, TheSmallScreenTakesThe86Folder) {
    ASSERT_NE(credits->m_pPictures[0], nullptr);
    EXPECT_EQ(credits->m_pPictures[0]->m_Name, "Data/Credits/Development");
    // Pictures are loaded when the screen is activated, so the new screen size needs a new switch
    // to take effect.
    Start(800, 600);
    SwitchScreen(credits);
    for (CMPGItem* p : credits->m_pPictures)
        ASSERT_NE(p, nullptr);
    EXPECT_EQ(credits->m_pPictures[0]->m_Name, "Data/Credits/86/Development");
    EXPECT_EQ(credits->m_pPictures[8]->m_Name, "Data/Credits/86/Test");
}

// Reports its own deletion through a flag that outlives it, as the object cannot be asked once it
// is gone.
struct BonusMission : CBaseMission {
    explicit BonusMission(bool won, bool* gone) : accomplished(won), deleted(gone) { m_iMissionNumber = 26; }
    ~BonusMission() override { *deleted = true; }
    bool IsAccomplished() override { return accomplished; }
    bool accomplished;
    bool* deleted;
};

TEST_F(CreditsTest, LeavingEndsAWonBonusMissionOnly) {
    struct Case {
        const char* what;
        int number;
        bool accomplished;
        int forced;
        bool ends;
    };
    // A mission ends here if it is number 26 and either reports success or has the forced result
    // 1. Values -1 and 0 do not count as won, and number 25 stays even with both signs of success.
    const Case cases[] = {
        {"accomplished", 26, true, -1, true},    {"forced won", 26, false, 1, true},
        {"neither", 26, false, -1, false},       {"forced lost", 26, false, 0, false},
        {"another mission", 25, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool deleted = false;
        auto* mission = new BonusMission(c.accomplished, &deleted);
        mission->m_iMissionNumber = c.number;
        mission->m_iForcedResult = c.forced;
        g_pCurrentMission = mission;
        SwitchScreen(credits);
        EXPECT_TRUE(Key(27));
        EXPECT_EQ(g_pCurrentLocation, menu);
        EXPECT_EQ(deleted, c.ends);
        EXPECT_EQ(g_pCurrentMission, c.ends ? nullptr : mission);
        EXPECT_EQ(menu->m_bEnabled[CLocMainMenu::kBackToGame], !c.ends);
        // An ended mission was already deleted on leaving. Deleting it here as well would free it
        // twice, so the test frees just those that survived.
        if (!c.ends)
            delete mission;
        g_pCurrentMission = nullptr;
    }
}

} // namespace
