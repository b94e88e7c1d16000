#pragma once
#include "Base/Config.h"
#include "Base/MPGManager.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionFactory.h"
#include "Platform/Clock.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"
#include "Screens/LocGame.h"
#include "Screens/LocMissionControl.h"
#include "Shell/Shell.h"
#include "World/HelpSys.h"
#include "support/GraphicsSupport.h"
#include "writers/SampleParts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kv2test {

// A screen that only notes that it became current.
struct StandInScreen : CLocation {
    explicit StandInScreen(std::string n, std::vector<std::string>* log) : name(std::move(n)), events(log) {}
    bool Activate() override {
        events->push_back(name);
        return true;
    }
    void Update(bool) override { ++updates; }
    std::string name;
    std::vector<std::string>* events;
    int updates = 0;
};

// Mission 2 as a double, while s_made is set (else the factory gives none): an empty
// level of its own, a budget and a video of its own.
class TestMission : public CBaseMission {
public:
    TestMission() { m_iMissionNumber = 2; }
    bool Setup() override {
        SetTitle("Testeinsatz");
        // Read when Setup runs, so a test has to change s_level before the mission is set up.
        SetLevelName(s_level);
        SetVideoName("own video");
        m_iBudget = 1234;
        return true;
    }
    bool Update() override {
        ++s_updates;
        return true;
    }
    // Reads s_made at each call, so a test can turn the mission on after the class has been
    // registered. The caller gets a new object each time.
    static CBaseMission* Make() { return s_made ? new TestMission : nullptr; }
    static inline bool s_made = false;
    static inline const char* s_level = "test";
    static inline int s_updates = 0;
};

// The real game screen and mission control on the offscreen device, at the screen width
// the test gives, with mission control's pictures in the test's game folder and plain
// screens standing in for the others.
class ScreensTest : public RenderTest {
protected:
    // Called from the test and not from SetUp, because the width differs between tests. Width 800
    // gives 800 x 600; any other width gets a height of 768.
    void SetUpScreens(int width) {
        if (Stopped())
            return;
        const int height = width == 800 ? 600 : 768;
        if (!UseDevice(width, height))
            KV2_SKIP_WITHOUT_DEVICE("graphics device");
        ASSERT_TRUE(BeginTestFrame());
        savedConfig = g_Config;
        g_Config.ScreenWidth = width;
        g_Config.ScreenHeight = height;
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        std::string error;
        ASSERT_TRUE(kv2w::WriteMissionControlPictures(&error)) << error;
        Platform::ResetMessageQueue();
        Platform::ResetKeyStates();
        RegisterMissionClass(2, TestMission::Make);
        // These are static and outlive a test, so they are set back here before each use.
        TestMission::s_made = false;
        TestMission::s_level = "test";
        TestMission::s_updates = 0;
        // The clock stands at 100000 until a test moves it, so timing does not depend on the
        // machine's speed.
        Platform::Clock::SetManual(true, 100000);
        g_dwGameTime = 0;
        g_pMPGManager = new CMPGManager();
        g_pHelpSys = new CHelpSys();
        g_pLocMainMenu = &menu;
        g_pLocPause = &pause;
        g_pLocBase = &base;
        g_pLocOverview = &overview;
        g_pLocMissionEnd = &missionEnd;
        g_pLocCredits = &credits;
        game = new CLocGame();
        g_pLocGame = game;
        // Each real screen is the current one while its Init runs, and again in TearDown while it
        // is deleted.
        g_pCurrentLocation = game;
        game->Init();
        control = new CLocMissionControl();
        g_pLocMissionControl = control;
        g_pCurrentLocation = control;
        control->Init();
        g_ShellServices.missionHeld = [this] { return control->m_bHoldMission; };
        g_MissionControlPages.playVideo = [this](const char* name) {
            videos.push_back(name);
            return true;
        };
        g_MissionControlPages.moveBaseCamera = [this](int area, bool atOnce) {
            events.push_back("camera " + std::to_string(area) + (atOnce ? " at once" : " glide"));
        };
        // Both hooks share one function, so a camera move from either screen is logged alike, for
        // example "camera 3 at once".
        g_LocGameServices.moveBaseCamera = g_MissionControlPages.moveBaseCamera;
        SwitchScreen(control);
        // The switch above and the Init calls may have logged something; clearing here leaves a
        // test with just what it caused itself.
        events.clear();
        boxes.boxes.clear();
        for (StandInScreen* s : {&menu, &pause, &base, &overview, &missionEnd, &credits})
            s->updates = 0;
    }

    void TearDown() override {
        // The mission goes first, while the screens, the help system and the picture manager still
        // exist.
        if (g_pCurrentMission) {
            delete g_pCurrentMission;
            g_pCurrentMission = nullptr;
        }
        g_pCurrentLocation = control;
        delete control;
        g_pCurrentLocation = game;
        delete game;
        g_pCurrentLocation = g_pPreviousLocation = nullptr;
        g_pLocGame = g_pLocMissionControl = g_pLocMainMenu = g_pLocPause = nullptr;
        g_pLocBase = g_pLocOverview = g_pLocMissionEnd = g_pLocCredits = nullptr;
        // The hooks hold lambdas that capture this fixture, so they must be emptied before it is
        // gone.
        g_MissionControlPages = MissionControlPages();
        g_LocGameServices = LocGameServices();
        g_ShellServices = ShellServices();
        delete g_pHelpSys;
        g_pHelpSys = nullptr;
        delete g_pMPGManager;
        g_pMPGManager = nullptr;
        g_bLoadingInGame = false;
        g_iGameTabIndex = 0;
        Platform::ResetKeyStates();
        Platform::ResetMessageQueue();
        Platform::Clock::SetManual(false);
        g_Config = savedConfig;
    }

    // A message through the window procedure, as the player would send it.
    static void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) { WndProc(message, wParam, lParam); }
    static void Click(int x, int y) {
        Send(Platform::WM_LBUTTONDOWN, 0, Platform::MakeLParam(x, y));
        Send(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y));
    }
    static void Key(uint32_t key) { Send(Platform::WM_KEYDOWN, key, 0); }
    // One update of the current screen, as the main loop's tick runs it.
    static void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Three ticks add 150 to the game time; the manual platform clock is not moved. The
            // current screen is looked up anew each time, so a switch during one update takes
            // effect in the next.
            g_dwGameTime += 50;
            if (g_pCurrentLocation)
                g_pCurrentLocation->Update(true);
        }
    }

    CConfig savedConfig;
    std::vector<std::string> events;
    std::vector<std::string> videos;
    StandInScreen menu{"menu", &events}, pause{"pause", &events}, base{"base", &events}, overview{"overview", &events},
        missionEnd{"mission end", &events}, credits{"credits", &events};
    CLocGame* game = nullptr;
    CLocMissionControl* control = nullptr;
};

} // namespace kv2test
