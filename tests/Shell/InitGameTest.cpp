/*
 * Starts the whole game in a sample game folder and checks the start, the shutdown and the loading
 * bar. The log written during the start is the main witness: its lines give the order of the
 * steps, and its last step shows where a failed start stopped. Each test makes the game folder the
 * current directory before InitGame, because the data files are named relative to it. The fixture
 * selects the graphics device beforehand and shuts the game down afterwards. Since the game lives
 * in globals, the tests read those directly or put watching objects in their place.
 */
#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Base/Direct3d.h"
#include "Base/FPHolder.h"
#include "Base/Log.h"
#include "Base/MPGManager.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Screens/LocMainMenu.h"
#include "Screens/Overview/LocOverview.h"
#include "Shell/Console.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "Sound/CDAudio.h"
#include "Sound/SoundManager.h"
#include "Ui/Location.h"
#include "World/HelpSys.h"
#include "World/TypeHolder.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/Sample.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the log line by line without line ends; an empty file gives an empty list.
std::vector<std::string> LogLines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(kv2test::ReadFile(file));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

class InitGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kv2w::WriteSampleGameDir(dir.File("game")));
        // Missing start-up videos are skipped; the desktop test plays them.
        std::filesystem::remove_all(dir.File("game/Videos"));
        g_Config = CConfig();
        ASSERT_TRUE(kv2test::UseDevice());
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.File("game").c_str());
    }
    void TearDown() override {
        // Also runs after a test that has already shut the game down and after a start that failed
        // halfway, so ShutdownGame has to cope with both.
        ShutdownGame();
        g_Config = CConfig();
    }
    std::string Log() const { return dir.File("game/Korvandel2.log"); }
    kv2test::TempDir dir;
    kv2test::MessageBoxCapture boxes;
};

TEST_F(InitGameTest, LogsEveryStepInOrder) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    ASSERT_TRUE(InitGame());
    // The whole log is compared, so a step that is missing, added or moved fails the test, and so
    // does a single warning line.
    const std::vector<std::string> steps = {"Init",          "Init BankMgr", "Init MPGMgr",      "Load Cursors",
                                            "Load Symbols",  "Load Fonts",   "Init Console",     "Init Sound",
                                            "Init CDAudio",  "Init Gamma",   "Play Intro",       "Loading",
                                            "Init ECG",      "Init HelpSys", "Init StuffHolder", "Init TypeHolder",
                                            "Init TileMgr",  "Init Skills",  "Init GraphHolder", "Init FPHolder",
                                            "Init CLHolder", "Init Menu",    "Init Game",        "PreInitTypes",
                                            "Init CLMC",     "Init CLP",     "Init CLB",         "Init CLO",
                                            "Init CLME",     "Init CLC"};
    EXPECT_EQ(LogLines(Log()), steps);
    EXPECT_EQ(g_pCurrentLocation, g_pLocMainMenu);
    auto* menu = dynamic_cast<CLocMainMenu*>(g_pCurrentLocation);
    ASSERT_NE(menu, nullptr) << "the program starts into the main menu";
    EXPECT_NE(menu->m_pLogo, nullptr);
    EXPECT_EQ(g_iCurrentLocationId, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NE(g_pHelpSys, nullptr);
    EXPECT_NE(g_pFPHolder, nullptr);
    auto* overview = dynamic_cast<CLocOverview*>(g_pLocOverview);
    ASSERT_NE(overview, nullptr) << "Init CLO makes the overview screen";
    EXPECT_NE(overview->m_pMap, nullptr);
    EXPECT_NE(overview->m_pSmallMap, nullptr);
    // The explicit call allows a look at the globals afterwards: they must be null and not merely
    // point to deleted objects.
    ShutdownGame();
    EXPECT_EQ(g_pHelpSys, nullptr);
    EXPECT_EQ(g_pFPHolder, nullptr);
}

// Three probes record, at the moment each is reached, which other globals are still set. The
// expected order is: help system, game screen, polygon pool and disc audio, then sound while the
// type holder still lives, and the cursor clip after the picture cache, console and bank manager.
// A change to the order of deletion in ShutdownGame shows up here.
TEST_F(InitGameTest, ShutdownDeletesInItsOrder) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    ASSERT_TRUE(InitGame());
    // A global counts as gone only when it is null, so the probes rely on the shutdown clearing
    // each pointer it deletes.
    auto state = [](const char* name, const void* global) { return std::string(name) + (global ? " alive" : " gone"); };
    std::vector<std::string> seen;
    // The callback runs in the derived destructor, before the base part is taken down, so it sees
    // the globals as they are when the deletion begins.
    struct WatchedScreen : CLocation {
        ~WatchedScreen() override { onDelete(); }
        std::function<void()> onDelete;
    };
    struct WatchedSound : CSoundManager {
        ~WatchedSound() override { onDelete(); }
        std::function<void()> onDelete;
    };
    // The screen made by InitGame is deleted first, as nothing would own it once the global is
    // overwritten. ShutdownGame then deletes the replacement; the sound manager is handled the
    // same way.
    delete g_pLocGame;
    auto* screen = new WatchedScreen;
    screen->onDelete = [&] {
        seen.push_back("screen: " + state("help system", g_pHelpSys) + ", " + state("polygon pool", g_pFPHolder));
    };
    g_pLocGame = screen;
    delete g_pSoundManager;
    auto* sound = new WatchedSound;
    sound->onDelete = [&] {
        seen.push_back("sound: " + state("polygon pool", g_pFPHolder) + ", " + state("disc audio", g_pCDAudio) + ", " +
                       state("type holder", g_pTypeHolder));
    };
    g_pSoundManager = sound;
    g_ShellServices.releaseCursorClip = [&] {
        seen.push_back("clip: " + state("picture cache", g_pMPGManager) + ", " + state("console", g_pConsole) + ", " +
                       state("bank manager", g_pBankMgr));
    };
    ShutdownGame();
    // The callback refers to locals of this test, so it must be gone before the fixture's TearDown
    // calls ShutdownGame again.
    g_ShellServices.releaseCursorClip = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "screen: help system gone, polygon pool alive",
                        "sound: polygon pool gone, disc audio gone, type holder alive",
                        "clip: picture cache gone, console gone, bank manager gone",
                    }));
}

// A step is logged before its work is done, so the step that fails is the last one in the log.
// Here Load Symbols must not appear.
TEST_F(InitGameTest, AMissingCursorStopsAfterLoadCursors) {
    Platform::SetCurrentDir(dir.File("game"));
    ASSERT_TRUE(Platform::RemoveFile("data/cursors/go.tga"));
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    EXPECT_FALSE(InitGame());
    std::vector<std::string> steps, warnings;
    for (const auto& l : LogLines(Log()))
        (l.rfind("Warning: ", 0) == 0 ? warnings : steps).push_back(l);
    EXPECT_EQ(steps.back(), "Load Cursors");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("data/cursors/go.tga"), std::string::npos);
}

} // namespace

#include "Base/BitmapFont.h"
#include "Screens/LocMainLoading.h"
#include "Ui/UIProgressBar.h"

namespace {

// The same rule further along: a single missing font file ends the start, and Init Console is
// never logged.
TEST_F(InitGameTest, WithoutMoney2TheStartEndsAfterLoadFonts) {
    Platform::SetCurrentDir(dir.File("game"));
    ASSERT_TRUE(Platform::RemoveFile("Data/Fonts/money2.tga"));
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    EXPECT_FALSE(InitGame());
    std::vector<std::string> steps;
    for (const auto& l : LogLines(Log()))
        if (l.rfind("Warning: ", 0) != 0)
            steps.push_back(l);
    EXPECT_EQ(steps.back(), "Load Fonts");
}

TEST_F(InitGameTest, At800PixelsTheMenuFontsComeFromTheirSmallForms) {
    // The device has to be 800 x 600 before InitGame, because the fonts and the layout are picked
    // during the start.
    ASSERT_TRUE(kv2test::UseDevice(800, 600));
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    ASSERT_TRUE(InitGame());
    CBitmapFont small800;
    ASSERT_TRUE(small800.Load("Data/Fonts/menu1_86.tga"));
    EXPECT_EQ(g_pFontMenu1->GetHeight(), small800.GetHeight());
    // The second comparison gives the first its worth: the two forms differ in height, so a match
    // with the small one cannot be chance.
    CBitmapFont big;
    ASSERT_TRUE(big.Load("Data/Fonts/menu1.tga"));
    EXPECT_NE(g_pFontMenu1->GetHeight(), big.GetHeight());
    // The loading screen's bar and text line follow the 800 x 600 layout.
    auto* loading = static_cast<CLocMainLoading*>(g_pLocMainLoading);
    EXPECT_EQ(loading->m_rcBar[0], 66);
    EXPECT_EQ(loading->m_rcBar[3], 425);
    // Shut down here and not only in TearDown, so that the game is gone before the device changes
    // back to its usual size.
    ShutdownGame();
    ASSERT_TRUE(kv2test::UseDevice());
}

TEST_F(InitGameTest, LoadingBarStopsFullAndReinitDisplayKeepsTheTextureCount) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    ASSERT_TRUE(InitGame());
    auto* loading = static_cast<CLocMainLoading*>(g_pLocMainLoading);
    // 18 steps, stepped 19 times: full, never beyond.
    EXPECT_EQ(loading->m_pProgress->m_iMaximum, 18);
    EXPECT_EQ(loading->m_pProgress->m_iValue, 18);
    EXPECT_EQ(loading->m_rcBar[0], 85);
    EXPECT_EQ(loading->m_rcBar[1], 485);
    // Each ReinitDisplay must release as many textures as it creates. A leak of even one per call
    // would leave the count two higher after both.
    int textures = g_iTextureCount;
    EXPECT_TRUE(ReinitDisplay());
    EXPECT_TRUE(ReinitDisplay());
    EXPECT_EQ(g_iTextureCount, textures);
}

// The steps of the start often follow each other within a millisecond: a step draws and
// presents its frame when the last frame is 50 ms old, and always when it fills the bar.
TEST_F(InitGameTest, LoadingBarPresentsAStepAfter50MsAndTheFullBar) {
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    ASSERT_TRUE(InitGame());
    auto* loading = static_cast<CLocMainLoading*>(g_pLocMainLoading);
    loading->Activate();
    struct Case {
        uint32_t msPerStep;
        int presents;
    };
    // Ten steps each. At 0 ms only the full bar is presented. At 25 ms every second step reaches
    // 50 ms, giving 5 frames, the last of them also the full bar. 49 ms also needs two steps, 98
    // ms, so again 5. From 50 ms on each step presents once, and 400 ms brings no extra frames.
    const Case cases[] = {{0, 1}, {25, 5}, {49, 5}, {50, 10}, {400, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msPerStep);
        Platform::Clock::SetManual(true, 100000);
        loading->StartProgress("Test", g_pFontMisc2, 10);
        // Read after StartProgress, so that a frame it might present is not counted.
        const int before = g_Direct3d.m_iPresentCount;
        for (int step = 0; step < 10; ++step) {
            Platform::Clock::Advance(c.msPerStep);
            StepLoadingBar();
        }
        EXPECT_EQ(loading->m_pProgress->m_iValue, 10);
        EXPECT_EQ(g_Direct3d.m_iPresentCount - before, c.presents);
        // A step beyond the full bar only draws again, and only when its time has come.
        StepLoadingBar();
        // The full bar was presented a moment ago and the clock has not moved, so this step adds
        // no frame.
        EXPECT_EQ(g_Direct3d.m_iPresentCount - before, c.presents);
        Platform::Clock::Advance(50);
        StepLoadingBar();
        EXPECT_EQ(g_Direct3d.m_iPresentCount - before, c.presents + 1);
    }
    Platform::Clock::SetManual(false);
    loading->Deactivate();
}

} // namespace
