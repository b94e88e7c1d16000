/*
 * Checks where the mission-end screen leads after a click and what it draws for a win and for a
 * loss. The fixture points the global screen pointers at plain locations and the current mission
 * at a stub, so a test can tell the outcome by comparing g_pCurrentLocation with its own objects.
 * Awards and mission starts go through service hooks that merely record the call. Drawing is
 * checked by sampling single pixels after Activate and Draw.
 */
#include "Screens/LocMissionEnd.h"
#include "Mission/BaseMission.h"
#include "Screens/PanelFixture.h"
#include "Shell/Shell.h"

#include <gtest/gtest.h>

namespace {

// A won mission of its own score and statistics mask.
class ResultMission : public CBaseMission {
public:
    int32_t GetScore() override { return score; }
    int32_t GetStatisticsMask() override { return mask; }
    const char* GetFailureText() override {
        // Notes which screen is current at the moment of the call, so a test can check it
        // afterwards.
        currentWhenAsked = g_pCurrentLocation;
        return "Das Haus ist abgebrannt.";
    }
    int32_t score = 100;
    CLocation* currentWhenAsked = nullptr;
    // With -1 every bit is set, so no row is left out unless a test narrows the mask.
    int32_t mask = -1;
};

// The screens the mission-end screen leads to, as plain screens, and the mission-end
// screen current; everything is put back afterwards.
class LocMissionEndTest : public kv2test::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // TearDown restores these by index, so the order here and there must stay the same.
        saved = {g_pLocMainMenu,   g_pLocMissionControl, g_pLocCredits,      g_pLocGame,
                 g_pLocMissionEnd, g_pCurrentLocation,   g_pPreviousLocation};
        oldMission = g_pCurrentMission;
        oldMisc2 = g_pFontMisc2;
        g_pLocMainMenu = &menu;
        g_pLocMissionControl = &control;
        g_pLocCredits = &credits;
        g_pLocGame = &game;
        g_pLocMissionEnd = &end;
        g_pCurrentLocation = &end;
        g_pCurrentMission = &mission;
        // Both hooks capture the fixture, so TearDown empties the services before the fixture goes
        // away.
        g_MissionEndServices.showAward = [this] { ++awards; };
        g_MissionEndServices.startMission = [this](int32_t n) { started = n; };
    }
    void TearDown() override {
        g_MissionEndServices = {};
        // Frees the screen's pictures while the base fixture is still up.
        end.FreeStuff();
        g_pLocMainMenu = saved[0];
        g_pLocMissionControl = saved[1];
        g_pLocCredits = saved[2];
        g_pLocGame = saved[3];
        g_pLocMissionEnd = saved[4];
        g_pCurrentLocation = saved[5];
        g_pPreviousLocation = saved[6];
        g_pCurrentMission = oldMission;
        g_pFontMisc2 = oldMisc2;
        PanelFixture::TearDown();
    }

    CLocation menu, control, credits, game;
    CLocMissionEnd end;
    ResultMission mission;
    int awards = 0;
    int32_t started = 0;

private:
    std::vector<CLocation*> saved;
    CBaseMission* oldMission = nullptr;
    CBitmapFont* oldMisc2 = nullptr;
};

// Each row sets the two result flags and the mission number and names the screen, the awards shown
// and the mission started. The next mission is not simply the number plus one: 5 is followed by
// 16, but 25 by 26. The end screen stays current in those two rows because the stub hook only
// notes the number.
TEST_F(LocMissionEndTest, AClickGoesOnByTheResult) {
    struct Case {
        const char* what;
        bool lost, award;
        int32_t mission;
        CLocation* screen;
        int awards;
        int32_t started;
    } cases[] = {
        {"lost", true, false, 5, &menu, 0, 0},
        {"a medal", false, true, 4, &control, 1, 0},
        {"the bonus mission", false, false, 26, &credits, 0, 0},
        {"the next mission", false, false, 5, &end, 0, 16},
        {"after the last campaign place's successor", false, false, 25, &end, 0, 26},
        {"the tutorial has no next mission", false, false, 42, &menu, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_pCurrentLocation = &end;
        // Cleared for each row, so a started of 0 means that the hook was not called.
        awards = started = 0;
        mission.m_iMissionNumber = c.mission;
        end.m_bLost = c.lost;
        end.m_bAward = c.award;
        end.Activate();
        EXPECT_TRUE(end.OnLButtonUp(10, 10));
        EXPECT_EQ(g_pCurrentLocation, &end) << "a release without a press does nothing";
        // The full press and release uses the right button, which shows that leaving is not tied
        // to the left one.
        EXPECT_TRUE(end.OnRButtonDown(10, 10));
        EXPECT_TRUE(end.OnRButtonUp(10, 10));
        EXPECT_EQ(g_pCurrentLocation, c.screen);
        EXPECT_EQ(awards, c.awards);
        EXPECT_EQ(started, c.started);
    }
    g_pCurrentLocation = &end;
    EXPECT_TRUE(end.OnKeyDown('A'));
    EXPECT_EQ(g_pCurrentLocation, &end);
    // Key 27 leaves for the main menu at once, without a mouse press before it.
    EXPECT_TRUE(end.OnKeyDown(27));
    EXPECT_EQ(g_pCurrentLocation, &menu);
}

TEST_F(LocMissionEndTest, AWinShowsTheRowsOfTheMissionsMaskOverItsPicture) {
    Picture("data/back_won", 64, 64, 0xFF0000FFu);
    g_pFontMisc2 = font.get();
    mission.score = 0;
    // Bit n of the mask stands for row n. With 0b000010 row 1 at y 559 is drawn, and row 0, 34
    // pixels higher at y 525, stays empty.
    mission.mask = 0b000010;
    end.m_bLost = false;
    end.Activate();
    EXPECT_EQ(g_pPreviousLocation, &game);
    end.Draw();
    // The picture was filled with 0xFF0000FF; PixelAt gives the colour without the alpha byte.
    EXPECT_EQ(kv2test::PixelAt(10, 10), 0x0000FFu) << "the won picture";
    EXPECT_EQ(kv2test::PixelAt(161, 525), 0u) << "row 0 is not in the mask";
    EXPECT_EQ(kv2test::PixelAt(161, 559), 0xFFFFFFu) << "row 1";
    EXPECT_EQ(kv2test::PixelAt(300, 341), 0u) << "a score of 0 draws no bar";
    end.Deactivate();
    EXPECT_EQ(end.m_pEndPicture, nullptr);
}

TEST_F(LocMissionEndTest, ALossShowsTheFailureTextAndTheLostPicture) {
    Picture("data/back_lost", 64, 64, 0xFF00FF00u);
    g_pFontMisc2 = font.get();
    end.m_bLost = true;
    end.Activate();
    end.Draw();
    EXPECT_EQ(kv2test::PixelAt(10, 10), 0x00FF00u);
    // "Das Haus ist abgebrannt." is 24 glyphs of 8: centred, 25 to the right, at y 440.
    const int left = 1024 / 2 - 24 * 8 / 2 + 25;
    EXPECT_EQ(kv2test::PixelAt(left + 1, 441), 0xFFFFFFu);
    EXPECT_EQ(kv2test::PixelAt(left - 2, 441), 0u);
    // The stub keeps its score of 100 here, so a missing bar is due to the loss and not to a score
    // of 0.
    EXPECT_EQ(kv2test::PixelAt(left + 1, 331 + 5), 0u) << "no bars after a loss";
}

TEST_F(LocMissionEndTest, TheFailureTextIsAskedWithTheGameScreenCurrent) {
    // A real game view in place of the plain location, for this test only.
    CGameView view;
    g_pLocGame = &view;
    g_pFontMisc2 = font.get();
    end.m_bLost = true;
    end.Activate();
    end.Draw();
    EXPECT_EQ(mission.currentWhenAsked, &view);
    // The change of screen is temporary: once the text is fetched, the end screen is current
    // again.
    EXPECT_EQ(g_pCurrentLocation, &end);
    // The view is destroyed before TearDown runs, so the pointer must not be left on it.
    g_pLocGame = &game;
}

} // namespace
