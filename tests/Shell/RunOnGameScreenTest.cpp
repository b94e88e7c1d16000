// Mission 13 in the real program on the sample game directory: started from the main menu
// through the console with the pointer never over the window, it opens straight on the game
// screen with the transmission picture; the view stands still until a key, and the arrow
// keys, arriving as the window gives them, hide the picture and scroll the view while held.
#include "Base/Config.h"
#include "Mission/BaseMission.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"
#include "Screens/LocGame.h"
#include "Shell/Console.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "support/AudioSupport.h"
#include "support/GraphicsSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// USB keyboard usage ids, as the window reports the physical keys.
constexpr int kScanReturn = 40, kScanGrave = 53, kScanRight = 79, kScanLeft = 80, kScanDown = 81;

class RunOnGameScreenTest : public ::testing::Test {
protected:
    void SetUp() override { kv2test::PrepareSampleProgram(dir); }
    void TearDown() override {
        ShutdownGame();
        Platform::DetachEvents();
        window.Destroy();
        // The pointer goes back where the tests after this one expect it, with nothing queued.
        Platform::InjectMouseMotion(0, 0);
        Platform::ResetMessageQueue();
        kv2test::EndSampleProgram();
    }
    // Main-loop passes a tick apart until the condition holds; false at the limit.
    static bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Platform::Clock::Advance(50);
            kv2test::RenderAudioMs(50);
            for (int pass = 0; pass < 20 && RunLoopPass() == LoopPass::Worked; ++pass) {
            }
        }
        return done();
    }
    static void Frames(int n) {
        RunUntil([] { return false; }, n);
    }
    static void Key(int scancode, int keycode, bool down) {
        Platform::InjectKey(down, scancode, keycode);
        for (int pass = 0; pass < 20 && RunLoopPass() == LoopPass::Worked; ++pass) {
        }
    }
    static void Tap(int scancode, int keycode) {
        Key(scancode, keycode, true);
        Key(scancode, keycode, false);
    }
    // A console line typed and sent.
    static void Type(const char* line) {
        Platform::InjectText(line);
        Tap(kScanReturn, 13);
    }
    static CLocGame* Game() { return dynamic_cast<CLocGame*>(g_pLocGame); }

    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
    Platform::Window window;
};

TEST_F(RunOnGameScreenTest, MissionThirteenScrollsWithTheArrowKeysFromItsFirstFrame) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    // The program's window and its events, as the program attaches them; no pointer has
    // entered it.
    ASSERT_TRUE(window.Create("Korvandel 2", 1024, 768, false, false));
    Platform::AttachEvents(&window);
    WireShellServices();
    ASSERT_TRUE(InitGame());
    WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
    ASSERT_EQ(g_pCurrentLocation, g_pLocMainMenu);

    Tap(kScanGrave, '`');
    ASSERT_TRUE(g_pConsole && g_pConsole->IsOpen());
    Type("Blaulichtzug");
    ASSERT_TRUE(g_pConsole->IsUnlocked());
    Type("mission 13");
    ASSERT_TRUE(RunUntil([] { return g_pCurrentLocation == g_pLocGame && g_bLocationDrawn; }, 400))
        << (boxes.boxes.empty() ? "" : boxes.boxes.front().text);
    ASSERT_TRUE(g_pCurrentMission && g_pCurrentMission->m_iMissionNumber == 13);
    CLocGame* game = Game();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->m_bInputSeen) << "the transmission picture is shown";
    // The console goes with its own key, which the game screen never sees.
    Tap(kScanGrave, '`');
    ASSERT_FALSE(g_pConsole->IsOpen());
    const int32_t startX = game->m_iCameraX, startY = game->m_iCameraY;
    Frames(20);
    EXPECT_EQ(game->m_iCameraX, startX) << "no edge of the screen scrolls the view by itself";
    EXPECT_EQ(game->m_iCameraY, startY);
    EXPECT_EQ(game->m_iEdgeScroll, 0);

    struct Case {
        const char* what;
        int scancode;
        int keycode;
        int dx, dy;
    };
    for (const Case& c :
         {Case{"right", kScanRight, 0, 1, 0}, Case{"down", kScanDown, 0, 0, 1}, Case{"left", kScanLeft, 0, -1, 0}}) {
        SCOPED_TRACE(c.what);
        const int32_t x = game->m_iCameraX, y = game->m_iCameraY;
        Key(c.scancode, c.keycode, true);
        EXPECT_TRUE(game->m_bInputSeen) << "any key hides the transmission picture";
        Frames(20);
        Key(c.scancode, c.keycode, false);
        Frames(20);
        EXPECT_EQ(game->m_iScrollDir, 0) << "the scroll has coasted out";
        const int32_t movedX = game->m_iCameraX - x, movedY = game->m_iCameraY - y;
        EXPECT_GT(movedX * c.dx + movedY * c.dy, 100) << "moved " << movedX << "," << movedY;
        EXPECT_EQ(c.dx == 0 ? movedX : movedY, 0);
    }
    EXPECT_EQ(g_pCurrentLocation, g_pLocGame);
}

} // namespace
