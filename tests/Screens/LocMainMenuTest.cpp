/*
 * Tests the main menu by opening it over other screens or with none behind it, then moving the
 * pointer, pressing keys or choosing entries directly. What an entry may do depends on the current
 * mission, the screen it was opened over and the sound device, so tests set these globals first
 * and let the menu activate or update to read them. Pointer tests compute positions from the
 * layout's own numbers, which differ between the small, the large and the left layout. Results
 * show in the highlight, the chosen entry, the current screen and the message queue.
 */
#include "Base/BitmapFont.h"
#include "MenuScreenFixture.h"
#include "Mission/MissionFactory.h"
#include "Mission/MissionTutorial.h"

#include <array>

using namespace Platform;

namespace {

using Enabled = std::array<bool, 9>;

class MainMenuTest : public kv2test::ScreenTest {
protected:
    // Copies the flags into one array, so a whole row of the table is compared at once and a
    // failure prints all nine.
    Enabled States() const {
        Enabled e{};
        for (int i = 0; i < 9; ++i)
            e[static_cast<size_t>(i)] = menu->m_bEnabled[i];
        return e;
    }
    // The menu opened with Esc over a screen, as the other screens do it.
    void OpenOver(CLocation* screen) {
        // Sets the screen without activating it. The switch that follows takes it as the screen to
        // go back to.
        g_pCurrentLocation = screen;
        SwitchScreen(menu);
    }
    int Quits() {
        int quits = QuitPosted() ? 1 : 0;
        // Empties the queue after looking, so a quit from one step is not counted again in the
        // next.
        ResetMessageQueue();
        return quits;
    }
    int TextWidth(int entry) const {
        STextSize size;
        g_pFontMisc2->GetTextSize(&size, "%s", CLocMainMenu::EntryText(entry));
        return size.iWidth;
    }
};

TEST_F(MainMenuTest, EntryStatesFollowTheGame) {
    struct Case {
        const char* what;
        int mission; // 0: none
        bool tutorial;
        bool overMissionEnd;
        bool soundDevice;
        Enabled enabled;
    };
    // Entries 0, 3, 5, 6 and 8 are on in every row. Entry 2 follows the sound device, and 7 needs
    // a mission of any kind. Entry 1 is off in the tutorial and mission 100, and 4 is off in the
    // tutorial and after a mission end.
    const Case cases[] = {
        {"after start-up", 0, false, false, false, {1, 0, 0, 1, 0, 1, 1, 0, 1}},
        {"with an audio device", 0, false, false, true, {1, 0, 1, 1, 0, 1, 1, 0, 1}},
        {"a running mission", 5, false, false, false, {1, 1, 0, 1, 1, 1, 1, 1, 1}},
        {"the tutorial", 42, true, false, false, {1, 0, 0, 1, 0, 1, 1, 1, 1}},
        {"after a mission end", 5, false, true, false, {1, 1, 0, 1, 0, 1, 1, 1, 1}},
        {"the bare mission 100", 100, false, false, false, {1, 0, 0, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row's mission has to go even when this row has none, or its entries would
        // stay enabled.
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
        if (c.mission)
            Mission(c.mission, c.tutorial);
        delete g_pSoundManager;
        g_pSoundManager = new CSoundManager();
        g_pSoundManager->m_bDevice = c.soundDevice;
        OpenOver(c.overMissionEnd ? static_cast<CLocation*>(missionEnd) : game);
        EXPECT_EQ(States(), c.enabled);
        // Every update takes the states again.
        g_pSoundManager->m_bDevice = !c.soundDevice;
        // The device was just flipped with the menu still open, so an update alone must be enough
        // to change entry 2.
        menu->Update(false);
        EXPECT_EQ(menu->m_bEnabled[2], !c.soundDevice);
    }
}

TEST_F(MainMenuTest, AfterStartUpEscDoesNothingAndNothingIsDrawnUnderneath) {
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(g_pCurrentLocation, menu);
    DrawFrame();
    // -1 means the game screen was not drawn at all, while 0 and 1 tell whether its overlay was on
    // at the time.
    EXPECT_EQ(game->overlayFlagWhileDrawn, -1) << "no screen drawn under the menu";
    // Left edge, below the logo: only the tiled back shows, over black.
    uint32_t alone = kv2test::PixelAt(5, 700);
    // Compares just the red channel against 0x40: the tiles over black stay below it, and over the
    // red game picture they rise above.
    EXPECT_LT(alone >> 16 & 0xFF, 0x40u);

    OpenOver(game);
    DrawFrame();
    uint32_t over = kv2test::PixelAt(5, 700);
    EXPECT_GT(over >> 16 & 0xFF, 0x40u) << "the game's red shows through the tiles";
    EXPECT_TRUE(game->wasCurrentWhileDrawn);
    EXPECT_EQ(game->overlayFlagWhileDrawn, 0) << "drawn without its overlay";
    EXPECT_EQ(game->overlays, 1) << "its overlay drawn once, after its frame";
    // The overlay is switched off for drawing underneath and has to be on again afterwards, or the
    // game would come back without it.
    EXPECT_EQ(game->m_bShowOverlay, 1);
    EXPECT_EQ(g_pCurrentLocation, menu);
}

TEST_F(MainMenuTest, UpAndDownWrapOverEnabledEntries) {
    // After start-up 0, 3, 5, 6 and 8 can be chosen.
    EXPECT_EQ(menu->m_iHighlight, 0);
    // 38 is Up and 40 is Down. From 0, Up wraps to 8, then skips the disabled 7 to reach 6. Down
    // goes to 8, wraps to 0 and passes 1, 2 and 4 on the way to 3 and 5.
    const std::pair<uint32_t, int> steps[] = {{38, 8}, {38, 6}, {40, 8}, {40, 0}, {40, 3}, {40, 5}, {38, 3}, {38, 0}};
    for (auto [key, expected] : steps) {
        EXPECT_TRUE(Key(key));
        EXPECT_EQ(menu->m_iHighlight, expected) << "after key " << key;
    }
    Mission(5);
    // With a mission running entry 7 is enabled, so Up from 8 now stops there instead of at 6.
    OpenOver(game);
    EXPECT_TRUE(Key(38));
    EXPECT_EQ(menu->m_iHighlight, 8);
    EXPECT_TRUE(Key(38));
    EXPECT_EQ(menu->m_iHighlight, 7);
}

TEST_F(MainMenuTest, OnTheSmallScreenAnEntrysAreaOverlapsTheNext) {
    Start(800, 600);
    Mission(5);
    OpenOver(game);
    ASSERT_NE(menu->m_pSelCentre, nullptr);
    EXPECT_EQ(menu->m_pSelCentre->m_Name, "data/menusel0_86");
    // Entries start at 121 and are 39 apart, but each area is 50 high. Entry 1 begins at 160 while
    // entry 0 reaches to 171, so the pointer at 166 lies in both and the upper one wins. At 171
    // only entry 1 is left.
    const int x = 400, top0 = 118 + 3;
    Move(x, top0 + 45);
    EXPECT_EQ(menu->m_iHighlight, 0) << "45 pixels below entry 0's top";
    Move(x, top0 + 50);
    EXPECT_EQ(menu->m_iHighlight, 1) << "the bound is exclusive";
    Move(x, top0 + 39 * 8 + 49);
    EXPECT_EQ(menu->m_iHighlight, 8);
    Move(x, top0 + 39 * 8 + 50);
    EXPECT_EQ(menu->m_iHighlight, 8) << "below every entry nothing changes";
    // The bar is centred on 400, so half its width to the right is the first column past it. The
    // height lies within entry 2, so the column alone decides.
    Move(400 + menu->m_pSelCentre->m_iWidth / 2, top0 + 39 * 2 + 10);
    EXPECT_EQ(menu->m_iHighlight, 8) << "the bar's right edge is outside";
}

TEST_F(MainMenuTest, OnTheLargeScreenEntriesAreFiftyPixelsApart) {
    Mission(5);
    OpenOver(game);
    // Entry 4 starts at 165 + 200 = 365. At 366 it takes the pointer, at 364 entry 3 does, and at
    // 365 neither, which leaves the old highlight.
    const int top = 150 + 15;
    Move(512, top + 50 * 4 + 1);
    EXPECT_EQ(menu->m_iHighlight, 4);
    Move(512, top + 50 * 4);
    EXPECT_EQ(menu->m_iHighlight, 4) << "on the bound between two entries neither";
    Move(512, top + 50 * 4 - 1);
    EXPECT_EQ(menu->m_iHighlight, 3);
    // A disabled entry takes no pointer: with no mission, entry 1 has none.
    delete g_pCurrentMission;
    g_pCurrentMission = nullptr;
    menu->Update(false);
    // 165 + 50 + 25 = 240 is the middle of entry 1, so the highlight stays at 3 because the entry
    // is disabled and not because the pointer missed.
    Move(512, top + 50 + 25);
    EXPECT_EQ(menu->m_iHighlight, 3);
}

TEST_F(MainMenuTest, TheLeftLayoutReleasesInANarrowerArea) {
    // Entry 3 has no panel yet: it only moves the entries to the left.
    menu->SelectEntry(3);
    ASSERT_TRUE(menu->IsLeftLayout());
    ASSERT_NE(menu->m_pBackSide, nullptr);
    ASSERT_NE(menu->m_pSelSide, nullptr);
    // In this layout entries are 36 apart: 165 + 180 + 18 = 363 is the middle of entry 5.
    const int entry = 5, y = 150 + 15 + 36 * entry + 18;
    // The bar's left edge depends on the entry's text, which is centred on the side panel, with
    // the bar starting 10 pixels before it.
    const int xl = menu->m_pBackSide->m_iWidth / 2 - TextWidth(entry) / 2 - 10;
    const int bar = menu->m_pSelSide->m_iWidth;
    // 20 pixels inside the bar's right end is within the move area but past the release area, so
    // the entry lights up and a release there does nothing.
    Move(xl + bar - 20, y);
    EXPECT_EQ(menu->m_iHighlight, entry) << "the move area is the full bar";
    Release(xl + bar - 20, y);
    EXPECT_EQ(menu->m_iChosen, 3) << "the release area ends 40 pixels earlier";
    // 41 pixels from the end is the last column inside, as the release area stops 40 before it.
    Release(xl + bar - 41, y);
    EXPECT_EQ(menu->m_iChosen, entry);
    EXPECT_TRUE(menu->IsLeftLayout());
    // Any other entry brings the centred layout back.
    menu->SelectEntry(8);
    EXPECT_FALSE(menu->IsLeftLayout());
}

TEST_F(MainMenuTest, OnlyYesNoReturnEscJAndNAnswerTheQuitQuestion) {
    struct Step {
        const char* what;
        std::function<bool()> input;
        bool stillAsked;
        int quits;
    };
    auto picture = [this](CMPGItem* p, int dx) {
        // The question's picture is centred on the 1024 x 768 screen. The answers lie 210 below
        // its top, yes at 285 and no at 393 from its left, and the click aims at the middle of
        // each.
        int qx = 512 - menu->m_pQuitPic->m_iWidth / 2 + dx, qy = 384 - menu->m_pQuitPic->m_iHeight / 2 + 210;
        return std::make_pair(qx + p->m_iWidth / 2, qy + p->m_iHeight / 2);
    };
    const Step steps[] = {
        {"Down", [] { return Key(40); }, true, 0},
        {"Up", [] { return Key(38); }, true, 0},
        {"'x'", [] { return !Char('x'); }, true, 0},
        {"a release beside the pictures", [] { return Release(5, 5); }, true, 0},
        {"Esc", [] { return Key(27); }, false, 0},
        {"'n'", [] { return Char('n'); }, false, 0},
        {"the no picture",
         [&] {
             auto [x, y] = picture(menu->m_pNoPic, 393);
             return Release(x, y);
         },
         false, 0},
        {"Return", [] { return Key(13); }, true, 1},
        {"'j'", [] { return Char('j'); }, true, 1},
        {"the yes picture",
         [&] {
             auto [x, y] = picture(menu->m_pYesPic, 285);
             return Release(x, y);
         },
         true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Asks the question anew for every step, since some steps answer it.
        menu->SelectEntry(8);
        ASSERT_TRUE(menu->m_bQuitAsked);
        ASSERT_NE(menu->m_pQuitPic, nullptr);
        // 165 + 250 + 10 = 425 lies on entry 5, which would be highlighted if the question were
        // not open.
        Move(512, 150 + 15 + 50 * 5 + 10);
        EXPECT_EQ(menu->m_iHighlight, 0) << "the pointer moves no highlight";
        // The step with 'x' returns the opposite of what the menu answered, so for it this line
        // says that the character was not taken.
        EXPECT_TRUE(s.input()) << "taken";
        EXPECT_EQ(menu->m_bQuitAsked, s.stillAsked);
        if (s.quits) {
            // Has to look before Quits, which clears the queue and the exit code's message with
            // it.
            EXPECT_TRUE(QuitPosted());
            EXPECT_EQ(QuitExitCode(), 0);
        }
        EXPECT_EQ(Quits(), s.quits);
        EXPECT_EQ(menu->m_iHighlight, 0);
        // A yes leaves the question open while the program is ending, so it is closed here for the
        // next step.
        menu->m_bQuitAsked = false;
    }
    EXPECT_FALSE(Char('j')) << "without the question characters are not taken";
    EXPECT_EQ(Quits(), 0);
}

TEST_F(MainMenuTest, BackToTheGameWithoutAPreviousScreen) {
    Mission(5);
    menu->Update(false);
    // No screen lies behind the menu, so Esc has to pick one by the mission: mission control for
    // an ordinary mission, the game screen for the tutorial.
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(g_pCurrentLocation, missionControl) << "Esc is entry 7";

    Mission(42, true);
    // Puts the menu in the state it has after start-up, current and with nothing to go back to.
    // Switching to it from the last screen would have left a previous screen.
    g_pCurrentLocation = menu;
    g_pPreviousLocation = nullptr;
    menu->Activate();
    menu->SelectEntry(7);
    EXPECT_EQ(g_pCurrentLocation, game) << "the tutorial goes back to the game screen";
    EXPECT_EQ(g_pPreviousLocation, menu);

    OpenOver(missionEnd);
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(g_pCurrentLocation, missionEnd) << "with a previous screen, to that screen";
}

TEST_F(MainMenuTest, CreditsAndPicturesFollowTheScreen) {
    ASSERT_NE(menu->m_pLogo, nullptr);
    EXPECT_EQ(menu->m_pLogo->m_Name, "data/logo0");
    menu->SelectEntry(6);
    EXPECT_EQ(g_pCurrentLocation, credits);
    EXPECT_EQ(menu->m_pLogo, nullptr) << "freed while not current";
    EXPECT_EQ(menu->m_pBackTile, nullptr);
}

TEST_F(MainMenuTest, LeavingTheOptionsStopsTheDiscAudioOnlyWhenNearlySilent) {
    // 5 and 6 lie on either side of the limit: up to 5 the track is stopped, shown as -1, and from
    // 6 on track 3 plays on.
    for (int volume : {0, 5, 6, 255}) {
        SCOPED_TRACE(volume);
        delete g_pCDAudio;
        g_pCDAudio = new CCDAudio();
        g_pCDAudio->m_iVolume = volume;
        g_pCDAudio->m_iCurrentTrack = 3;
        menu->m_bOptionsOpen = true;
        // Choosing the credits stands for any way of leaving the options. It also changes the
        // current screen, which the end of the loop sets back for the next volume.
        menu->SelectEntry(6);
        EXPECT_FALSE(menu->m_bOptionsOpen);
        EXPECT_EQ(g_pCDAudio->m_iCurrentTrack, volume <= 5 ? -1 : 3);
        g_pCurrentLocation = menu;
    }
}

TEST_F(MainMenuTest, NewGameGoesToMissionControlWithoutTheOldMission) {
    Mission(5);
    OpenOver(game);
    menu->SelectEntry(0);
    EXPECT_EQ(g_pCurrentLocation, missionControl);
    // Ending the old mission and counting down to the new one is mission control's own
    // start, which the stand-in here does not run (the mission-control tests cover it).
    // From the start-up menu the same.
    g_pCurrentLocation = menu;
    g_pPreviousLocation = nullptr;
    menu->Activate();
    EXPECT_TRUE(Key(13)) << "Return chooses the highlighted first entry";
    EXPECT_EQ(g_pCurrentLocation, missionControl);
}

TEST_F(MainMenuTest, ATutorialThatIsNotBuiltKeepsTheRunningMissionAndSaysSo) {
    // A build without the tutorial's class, for the time of the test.
    struct WithoutTutorial {
        WithoutTutorial() { RegisterTutorialClass(nullptr); }
        // Restores the class in the destructor, so later tests get their tutorial back even if an
        // assertion leaves this one early.
        ~WithoutTutorial() {
            RegisterTutorialClass([]() -> CBaseMission* { return new CMissionTutorial; });
        }
    } without;
    CBaseMission* running = Mission(5);
    delete g_pSoundManager;
    g_pSoundManager = new CSoundManager();
    g_pSoundManager->m_bDevice = true;
    // The sound device was switched on before opening the menu, because the states are read then
    // and the assertion below needs the tutorial entry enabled.
    OpenOver(game);
    ASSERT_TRUE(menu->m_bEnabled[CLocMainMenu::kTutorial]);
    const int y = 150 + 15 + 50 * CLocMainMenu::kTutorial + 25;
    // Goes through a real move, press and release on the middle of the entry, the way a player
    // would choose it.
    Move(512, y);
    Press(512, y);
    Release(512, y);
    EXPECT_EQ(g_pCurrentMission, running);
    EXPECT_EQ(g_pCurrentLocation, menu);
    EXPECT_EQ(menu->m_sNotice, "Das Tutorial ist in dieser Fassung nicht enthalten.");
    EXPECT_NE(kv2test::ReadFile(std::string(s_dir->Path()) + "/Korvandel2.log").find("the tutorial is not built yet"),
              std::string::npos)
        << "the log has it for a bug report";
    // The notice goes with the next choice.
    Key(40);
    menu->SelectEntry(CLocMainMenu::kOptions);
    EXPECT_TRUE(menu->m_sNotice.empty());
}

TEST_F(MainMenuTest, DisabledEntriesAreNotDrawnLargerThanEnabledOnes) {
    ASSERT_NE(g_pFontMenu2, nullptr);
    ASSERT_NE(g_pFontMenu3, nullptr);
    STextSize disabled, enabled;
    // Measures the same text in both fonts, so any difference comes from the font and not from the
    // entry.
    g_pFontMenu2->GetTextSize(&disabled, "%s", CLocMainMenu::EntryText(1));
    g_pFontMenu3->GetTextSize(&enabled, "%s", CLocMainMenu::EntryText(1));
    EXPECT_LE(disabled.iWidth, enabled.iWidth);
    EXPECT_LE(disabled.iHeight, enabled.iHeight);
}

} // namespace
