/*
 * Builds a complete set of screens for each test and takes it down again, with one temporary
 * folder of pictures and fonts shared by the whole suite. SetUp calls Start, which fills the
 * globals the screens read; tests then send window messages through WndProc or draw a frame and
 * look at the result. Stop undoes Start and may be called at any time, which also lets a test
 * start again at another screen size. The clock is set by hand, so time passes only when a test
 * moves it.
 */
#pragma once
// The menu, pause and credits screens as the start-up makes them, over the sample's
// pictures and fonts, with stand-ins for the screens that are not theirs: each
// stand-in counts its updates and paints the whole frame in its own colour.
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/Font.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Screens/LocCredits.h"
#include "Screens/LocMainMenu.h"
#include "Screens/LocPause.h"
#include "Screens/View/GameView.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/SampleParts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kv2test {

// Besides counting, it notes the state it finds while being drawn, which lets a test check what
// held in the middle of a frame and may be changed back afterwards.
struct MenuStandInScreen : CGameView {
    explicit MenuStandInScreen(uint32_t argb) : color(argb) {}
    void Update(bool) override { ++updates; }
    void Draw() override {
        overlayFlagWhileDrawn = m_bShowOverlay;
        wasCurrentWhileDrawn = g_pCurrentLocation == this;
        // Clears only the colour, so one pixel tells which screen was drawn.
        g_Direct3d.m_pDevice->Clear(true, false, color, 0.0f);
    }
    void DrawOverlay() override { ++overlays; }
    uint32_t color;
    int updates = 0;
    int overlays = 0;
    // Stays at -1 until the first Draw, so never drawn differs from drawn with the flag off.
    int overlayFlagWhileDrawn = -1;
    bool wasCurrentWhileDrawn = false;
};

class ScreenTest : public ::testing::Test {
protected:
    // A derived suite with a set-up of its own has to call this one first, because the folder is
    // made here. The writers use the current directory, which is changed only for the length of
    // this function.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        ScopedCurrentDir cd(s_dir->Path());
        std::string error;
        // Stops at the first writer that fails, so the error shown belongs to that one.
        s_written = kv2w::WriteFonts(&error) && kv2w::WriteMenuPictures(&error) && kv2w::WriteViewPictures(&error);
        ASSERT_TRUE(s_written) << error;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override { Start(1024, 768); }

    // Every global the screens use, made for the screen size.
    void Start(int width, int height) {
        // Clears away an earlier Start; on the first call there is nothing to undo and it returns
        // at once.
        Stop();
        ASSERT_TRUE(s_written);
        // Fresh settings come before the device and the path, since a later reset would wipe the
        // path written below.
        g_Config = CConfig();
        if (!UseDevice(width, height))
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        cd = std::make_unique<ScopedCurrentDir>(s_dir->Path());
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", s_dir->Path().c_str());
        Platform::ResetMessageQueue();
        Platform::Clock::SetManual(true, 100000);
        g_ShellServices = ShellServices();
        g_pMPGManager = new CMPGManager();
        ASSERT_TRUE(g_pMPGManager->Init());
        ASSERT_TRUE(LoadFonts());
        menu = new CLocMainMenu();
        pause = new CLocPause();
        credits = new CLocCredits();
        game = new MenuStandInScreen(0xFFFF0000u);
        missionControl = new MenuStandInScreen(0xFF00FF00u);
        missionEnd = new MenuStandInScreen(0xFF0000FFu);
        g_pLocMainMenu = menu;
        g_pLocPause = pause;
        g_pLocCredits = credits;
        g_pLocGame = game;
        g_pLocMissionControl = missionControl;
        g_pLocMissionEnd = missionEnd;
        // The cast in the loop is right only as long as each entry is a CGameView.
        CLocation* all[] = {menu, pause, credits, game, missionControl, missionEnd};
        for (CLocation* s : all) {
            // Each screen is current while its own Init runs, and Stop keeps to the same rule when
            // deleting.
            g_pCurrentLocation = s;
            static_cast<CGameView*>(s)->Init();
        }
        // As the start-up leaves it: the menu current, nothing before it.
        g_pPreviousLocation = nullptr;
        // The loop ends with missionEnd as the current screen, so the menu has to be put back
        // before it is activated.
        g_pCurrentLocation = menu;
        g_iCurrentLocationId = 1;
        menu->Activate();
        // Set last: Stop acts only on a set-up that got this far, so a skipped start leaves it
        // nothing to do.
        started = true;
    }

    void TearDown() override { Stop(); }

    // Reached from both Start and TearDown; the flag makes a second call harmless.
    void Stop() {
        if (!started)
            return;
        started = false;
        delete g_pCurrentMission;
        g_pCurrentMission = nullptr;
        // Addresses of the globals, so that each can be cleared after its screen is deleted. The
        // fixture's own pointers such as menu keep their old values and must not be used until the
        // next Start.
        CLocation** screens[] = {&g_pLocMainMenu, &g_pLocPause,          &g_pLocCredits,
                                 &g_pLocGame,     &g_pLocMissionControl, &g_pLocMissionEnd};
        for (CLocation** s : screens) {
            g_pCurrentLocation = *s;
            delete *s;
            *s = nullptr;
        }
        g_pCurrentLocation = g_pPreviousLocation = nullptr;
        // Start does not make the sound objects; they are freed here in case the test caused them
        // to be made, and deleting null does nothing.
        delete g_pSoundManager;
        g_pSoundManager = nullptr;
        delete g_pCDAudio;
        g_pCDAudio = nullptr;
        FreeFonts();
        delete g_pConsoleFont;
        g_pConsoleFont = nullptr;
        delete g_pMPGManager;
        g_pMPGManager = nullptr;
        g_ShellServices = ShellServices();
        Platform::Clock::SetManual(false);
        Platform::ResetMessageQueue();
        // Returns to the earlier directory while the temporary folder still exists; the folder
        // itself goes at the end of the suite.
        cd.reset();
        g_Config = CConfig();
    }

    // A window message as the window procedure routes it to the current screen.
    static bool Key(uint32_t key) { return WndProc(Platform::WM_KEYDOWN, key, 0); }
    static bool Char(char c) { return WndProc(Platform::WM_CHAR, static_cast<unsigned char>(c), 0); }
    static void Move(int x, int y) { WndProc(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(x, y)); }
    static bool Release(int x, int y) { return WndProc(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y)); }
    static bool Press(int x, int y) { return WndProc(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(x, y)); }

    // A current mission of that number (the tutorial when tutorial is set).
    static CBaseMission* Mission(int number, bool tutorial = false) {
        // The global owns the mission: a second call replaces the first, and pointers returned
        // earlier are then invalid.
        delete g_pCurrentMission;
        g_pCurrentMission = new CBaseMission();
        g_pCurrentMission->m_iMissionNumber = number;
        g_pCurrentMission->m_bTutorial = tutorial ? 1 : 0;
        return g_pCurrentMission;
    }

    // The current screen drawn into a fresh black frame.
    static void DrawFrame() {
        ASSERT_TRUE(BeginTestFrame(0xFF000000u));
        // Goes to whichever screen is current at that moment, not necessarily the menu.
        g_pCurrentLocation->PreDraw();
        g_pCurrentLocation->Draw();
        g_pCurrentLocation->Render(true);
        g_Direct3d.m_pDevice->Flush();
    }

    static inline TempDir* s_dir = nullptr;
    static inline bool s_written = false;
    // Keeps the suite's folder as the current directory while the screens live, since the pictures
    // were written there.
    std::unique_ptr<ScopedCurrentDir> cd;
    bool started = false;
    CLocMainMenu* menu = nullptr;
    CLocPause* pause = nullptr;
    CLocCredits* credits = nullptr;
    MenuStandInScreen* game = nullptr;
    MenuStandInScreen* missionControl = nullptr;
    MenuStandInScreen* missionEnd = nullptr;
    MessageBoxCapture boxes;
};

} // namespace kv2test
