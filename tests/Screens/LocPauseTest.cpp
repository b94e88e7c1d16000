/*
 * Checks that the pause screen stops the game, lets go on the right keys and draws the paused
 * screen beneath its own tiles. The game is made current first and paused second, because the
 * pause screen returns to the previous location and draws it. Time comes from a hand-driven clock,
 * so the number of main loop ticks is exact.
 */
#include "MenuScreenFixture.h"

using namespace Platform;

namespace {

// The draw hook's lambda captures nothing, so it reaches the test's local counter through this
// pointer.
int* s_cursorCount = nullptr;

class PauseTest : public kv2test::ScreenTest {
protected:
    // The game current, as after a mission start, then paused with P.
    void PauseTheGame() {
        g_pCurrentLocation = menu;
        SwitchScreen(game);
        // Drops the updates made by the switch into the game, so that later counts start at the
        // pause.
        game->updates = 0;
        SwitchScreen(pause);
    }
    // Ticks of the main loop with the clock driven by hand.
    void RunTicks(int ticks) {
        g_bAppActive = true;
        // Starting from the present time leaves no backlog; each pass then finds 50 ms gone, which
        // is one tick.
        g_dwLastTickTime = Clock::GetTickCount();
        for (int i = 0; i < ticks; ++i) {
            Clock::Advance(50);
            ASSERT_TRUE(kv2test::BeginTestFrame());
            RunLoopPass();
        }
    }
};

TEST_F(PauseTest, NothingMovesWhilePaused) {
    int missionTicks = 0;
    g_ShellServices.tickMission = [&] {
        ++missionTicks;
        return true;
    };
    // Rules out a held mission as the reason why no mission ticks arrive.
    g_ShellServices.missionHeld = [] { return false; };
    Mission(5);
    PauseTheGame();
    RunTicks(5);
    EXPECT_EQ(missionTicks, 0);
    EXPECT_EQ(game->updates, 0);
    EXPECT_EQ(g_pCurrentLocation, pause);

    EXPECT_TRUE(Key('P'));
    EXPECT_EQ(g_pCurrentLocation, game);
    EXPECT_EQ(g_pPreviousLocation, pause);
    RunTicks(3);
    EXPECT_EQ(missionTicks, 3);
    EXPECT_EQ(game->updates, 1 + 3) << "the switch's update, then one a tick";
}

TEST_F(PauseTest, OnlyPauseAndPLeave) {
    PauseTheGame();
    // These keys are reported as handled although they do nothing.
    for (uint32_t key : {27u, 13u, 32u, 65u, 38u}) {
        EXPECT_TRUE(Key(key)) << key;
        EXPECT_EQ(g_pCurrentLocation, pause) << key;
    }
    EXPECT_TRUE(WndProc(WM_LBUTTONDOWN, 0, MakeLParam(10, 10)));
    EXPECT_TRUE(WndProc(WM_RBUTTONDOWN, 0, MakeLParam(10, 10)));
    EXPECT_EQ(g_pCurrentLocation, pause);
    EXPECT_TRUE(Key(19));
    EXPECT_EQ(g_pCurrentLocation, game);

    // Without a screen to return to, mission control.
    g_pCurrentLocation = menu;
    SwitchScreen(pause);
    // Cleared after the switch, because SwitchScreen records the screen it leaves.
    g_pPreviousLocation = nullptr;
    EXPECT_TRUE(Key('P'));
    EXPECT_EQ(g_pCurrentLocation, missionControl);
}

TEST_F(PauseTest, ThePausedScreenShowsUnderTheTilesWithItsCursor) {
    PauseTheGame();
    EXPECT_EQ(pause->GetCursor(), nullptr) << "no cursor of its own";
    int cursorsDrawn = 0;
    g_LocationDrawHooks.drawCursor = [](SCursor*, int, int) { ++*s_cursorCount; };
    s_cursorCount = &cursorsDrawn;
    DrawFrame();
    // Removed before the counter it writes to goes out of scope.
    g_LocationDrawHooks.drawCursor = nullptr;
    EXPECT_EQ(cursorsDrawn, 1) << "the game's cursor only";
    // While drawing, the pause screen makes the game current and turns its overlay flag off, then
    // puts both back. The overlay is still drawn exactly once.
    EXPECT_TRUE(game->wasCurrentWhileDrawn);
    EXPECT_EQ(game->overlayFlagWhileDrawn, 0);
    EXPECT_EQ(game->overlays, 1);
    EXPECT_EQ(game->m_bShowOverlay, 1);
    EXPECT_EQ(g_pCurrentLocation, pause);
    // The corner shows the red game darkened by the tiles.
    uint32_t corner = kv2test::PixelAt(3, 760);
    // The shift binds tighter than the mask, so this is the red byte. It must lie between the two
    // limits: neither hidden by the tiles nor at full strength.
    EXPECT_GT(corner >> 16 & 0xFF, 0x20u);
    EXPECT_LT(corner >> 16 & 0xFF, 0xC0u);
}

TEST_F(PauseTest, PicturesLiveWhileCurrentInBothSizes) {
    for (int width : {1024, 800}) {
        SCOPED_TRACE(width);
        Start(width, width == 800 ? 600 : 768);
        // Nothing is loaded before the first pause, in the second size either.
        EXPECT_EQ(pause->m_pTile, nullptr);
        PauseTheGame();
        ASSERT_NE(pause->m_pPanel, nullptr);
        ASSERT_NE(pause->m_pLogo, nullptr);
        ASSERT_NE(pause->m_pTile, nullptr);
        EXPECT_EQ(pause->m_pPanel->m_Name, width == 800 ? "data/menuback1_86" : "data/menuback1");
        EXPECT_EQ(pause->m_pLogo->m_Name, width == 800 ? "data/logo0_86" : "data/logo0");
        // The tile has one file for both sizes, while the panel and the logo have an _86 version
        // for the small one.
        EXPECT_EQ(pause->m_pTile->m_Name, "data/menuback0");
        Key(19);
        EXPECT_EQ(pause->m_pTile, nullptr);
        EXPECT_EQ(pause->m_pPanel, nullptr);
        EXPECT_EQ(pause->m_pLogo, nullptr);
    }
}

} // namespace
