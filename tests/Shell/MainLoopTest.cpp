/*
 * Drives the main loop pass by pass on a clock moved by hand, and checks how elapsed time becomes
 * game ticks. A tick is 50 ms; RunLoopPass handles waiting messages first and otherwise simulates
 * the time owed since g_dwLastTickTime. Screens are replaced by recorders writing into one shared
 * log, and the services by small functions that count their calls, so no real mission, sound or
 * graphics are needed. Further tests cover switching screens, losing focus or the device, and
 * quitting. A separate test at the end checks the names given to crash signals.
 */
#include "Base/Config.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Writes each call as text into a log shared by all screens, so the order between screens can be
// checked too. Updates end in :T for the first update of a tick and :F for the others.
struct RecordingScreen : CLocation {
    explicit RecordingScreen(std::string n, std::vector<std::string>* log) : name(std::move(n)), events(log) {}
    void Update(bool firstTick) override { events->push_back(name + (firstTick ? ":T" : ":F")); }
    bool Activate() override {
        events->push_back(name + ":activate");
        return true;
    }
    bool Deactivate() override {
        events->push_back(name + ":deactivate");
        return true;
    }
    bool OnMouseMove(int x, int y) override {
        events->push_back(name + ":move " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    void Draw() override { events->push_back(name + ":draw"); }
    std::string name;
    std::vector<std::string>* events;
};

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageQueue();
        Clock::SetManual(true, 100000);
        g_Config = CConfig();
        g_ShellServices = ShellServices();
        g_ShellServices.animateEcg = [this](bool first) { ecg.push_back(first); };
        g_ShellServices.tickMission = [this] {
            ++missionTicks;
            // Returning false means the mission has ended. Ticks count from 1, so the default
            // failOnTick of -1 never matches.
            return missionTicks != failOnTick;
        };
        g_ShellServices.stopMission = [this] { ++missionStops; };
        g_ShellServices.missionHeld = [this] { return held; };
        g_ShellServices.mousePosition = [](int& x, int& y) {
            x = 12;
            y = 34;
        };
        g_pLocMainMenu = &menu;
        g_pLocGame = &game;
        g_pLocPause = &pause;
        g_pLocMissionControl = &missionControl;
        // Set directly and not through SwitchScreen, so a test starts with an empty log.
        g_pCurrentLocation = &game;
        g_iCurrentLocationId = 3;
        g_pCurrentMission = nullptr;
        g_bAppActive = true;
        g_dwGameTime = 0;
        // The last tick is set to now, so no time is owed until a test advances the clock.
        g_dwLastTickTime = Clock::GetTickCount();
    }
    void TearDown() override {
        // These globals point into the fixture, whose members are destroyed after TearDown.
        g_pLocMainMenu = g_pLocGame = g_pLocPause = g_pLocMissionControl = nullptr;
        g_pCurrentLocation = g_pPreviousLocation = nullptr;
        g_pCurrentMission = nullptr;
        g_ShellServices = ShellServices();
        Clock::SetManual(false);
        ResetMessageQueue();
    }
    // Picks the updates out of the log by their ending, leaving out draws, activations and mouse
    // moves.
    std::vector<std::string> Updates() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.size() > 2 && (e.substr(e.size() - 2) == ":T" || e.substr(e.size() - 2) == ":F"))
                out.push_back(e);
        return out;
    }
    std::vector<std::string> events;
    std::vector<bool> ecg;
    int missionTicks = 0;
    int failOnTick = -1;
    int missionStops = 0;
    bool held = false;
    RecordingScreen menu{"menu", &events}, game{"game", &events}, pause{"pause", &events},
        missionControl{"mc", &events};
    // Only has to be non-null. It points at no object and must never be dereferenced or deleted,
    // which works because the services that would use a mission are replaced in SetUp.
    CBaseMission* fakeMission = reinterpret_cast<CBaseMission*>(0x1);
};

// Of the 400 ms only 3 x 50 = 150 are simulated. Speed 2 gives two updates per tick, so six
// updates, and each adds 50 ms of game time: 300.
TEST_F(MainLoopTest, AStallIsCappedAtThreeTicks) {
    g_Config.GameSpeed = 2;
    uint32_t start = Clock::GetTickCount();
    Clock::Advance(400);
    EXPECT_EQ(RunLoopPass(), LoopPass::Worked);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"game:T", "game:F", "game:T", "game:F", "game:T", "game:F"}));
    EXPECT_EQ(g_dwGameTime, 300u);
    // The 250 ms beyond the cap are dropped, not carried.
    EXPECT_EQ(g_dwLastTickTime, start + 400);
    EXPECT_EQ(RunLoopPass(), LoopPass::Idle);
}

// 120 ms gives two ticks and leaves 20. Another 30 ms completes the third tick, which would be
// lost if the rest were dropped.
TEST_F(MainLoopTest, RemainderBelowOneTickIsCarried) {
    Clock::Advance(120);
    RunLoopPass();
    EXPECT_EQ(Updates().size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(Clock::GetTickCount() - g_dwLastTickTime), 20);
    Clock::Advance(30);
    RunLoopPass();
    EXPECT_EQ(Updates().size(), 3u);
}

TEST_F(MainLoopTest, GameSpeedFourGivesOneFirstTickFlagPerTick) {
    g_Config.GameSpeed = 4;
    Clock::Advance(50);
    RunLoopPass();
    EXPECT_EQ(Updates(), (std::vector<std::string>{"game:T", "game:F", "game:F", "game:F"}));
    EXPECT_EQ(ecg, (std::vector<bool>{true, false, false, false}));
}

// The mission advances only on the game screen, while not held, and with the mission control
// screen present. Each of the last four cases breaks one of these conditions.
TEST_F(MainLoopTest, MissionTicksOnlyWhereAllowed) {
    struct Case {
        CLocation* screen;
        int id;
        bool held;
        bool missionControlExists;
        int ticks;
    };
    const Case cases[] = {
        {&game, 3, false, true, 1}, {&menu, 1, false, true, 0},  {&pause, 2, false, true, 0},
        {&game, 3, true, true, 0},  {&game, 3, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        missionTicks = 0;
        g_pCurrentMission = fakeMission;
        g_pCurrentLocation = c.screen;
        g_iCurrentLocationId = c.id;
        held = c.held;
        g_pLocMissionControl = c.missionControlExists ? &missionControl : nullptr;
        // Each case starts with no time owed, so that the 50 ms below are exactly one tick.
        g_dwLastTickTime = Clock::GetTickCount();
        Clock::Advance(50);
        size_t before = Updates().size();
        RunLoopPass();
        EXPECT_EQ(missionTicks, c.ticks);
        EXPECT_EQ(Updates().size(), before + 1); // the screen updates in every case
    }
}

// The second of four updates ends the mission. The switch itself gives the menu a first update,
// menu:T, and the two updates left in the tick then go to the menu as menu:F. The mission is not
// ticked again.
TEST_F(MainLoopTest, AMissionEndingMidTickHandsOverToTheMenu) {
    g_Config.GameSpeed = 4;
    g_pCurrentMission = fakeMission;
    failOnTick = 2;
    Clock::Advance(50);
    RunLoopPass();
    EXPECT_EQ(missionStops, 1);
    EXPECT_EQ(g_pCurrentMission, nullptr);
    EXPECT_EQ(g_pCurrentLocation, &menu);
    EXPECT_EQ(missionTicks, 2);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"game:T", "game:F", "menu:T", "menu:F", "menu:F"}));
}

// Each pass costs 50 + 5 + 5 = 60 ms. If the 10 ms spent inside were counted in this pass and
// again in the next, game time could run ahead of the clock.
TEST_F(MainLoopTest, TimeSpentInsideThePassIsSimulatedOnce) {
    // The sound update and the frame start take 5 ms of real time each pass.
    g_ShellServices.updateSound = [] { Clock::Advance(5); };
    g_ShellServices.beginFrame = [] {
        Clock::Advance(5);
        return true;
    };
    uint32_t start = Clock::GetTickCount();
    for (int pass = 0; pass < 40; ++pass) {
        Clock::Advance(50);
        RunLoopPass();
    }
    uint32_t elapsed = Clock::GetTickCount() - start; // 40 x 60 ms = 2400 ms
    EXPECT_EQ(elapsed, 2400u);
    // Game time follows real time up to the last pass's 10 ms and its carried remainder, never ahead.
    EXPECT_LE(g_dwGameTime, elapsed);
    EXPECT_GE(g_dwGameTime, elapsed - 60);
    EXPECT_EQ(g_dwGameTime % 50, 0u);
}

// The old screen is left before the new one is activated, and the new one gets an update and the
// mouse position before the next pass. A null screen is ignored.
TEST_F(MainLoopTest, SwitchScreenSendsOneMouseMove) {
    SwitchScreen(&menu);
    EXPECT_EQ(events, (std::vector<std::string>{"game:deactivate", "menu:activate", "menu:T", "menu:move 12,34"}));
    EXPECT_EQ(g_pPreviousLocation, &game);
    EXPECT_EQ(g_iCurrentLocationId, 1);
    EXPECT_FALSE(g_bLocationDrawn);
    SwitchScreen(nullptr);
    EXPECT_EQ(g_pCurrentLocation, &menu);
}

// The click never reaches the screen, but the quit must survive the pump so that the next pass can
// still report it.
TEST_F(MainLoopTest, PumpMessagesDropsInputButKeepsTheQuit) {
    PostMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    PostQuitMessage(0);
    PumpMessages();
    EXPECT_EQ(g_pCurrentLocation, &game);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(RunLoopPass(), LoopPass::Quit);
}

// A pass that finds a message handles it and simulates nothing. The 100 ms stay owed and give two
// updates in the next pass.
TEST_F(MainLoopTest, MessagesAreDrainedBeforeSimulating) {
    Clock::Advance(100);
    PostMessage(WM_KEYDOWN, 65, 0);
    EXPECT_EQ(RunLoopPass(), LoopPass::Worked);
    EXPECT_TRUE(Updates().empty());
    RunLoopPass();
    EXPECT_EQ(Updates().size(), 2u);
}

TEST_F(MainLoopTest, InactiveTimeIsNeverSimulated) {
    PostMessage(WM_ACTIVATEAPP, 0, 0);
    RunLoopPass();
    EXPECT_FALSE(g_bAppActive);
    // The wait lasts 5 s and ends with the activation.
    SetEventPump([](bool wait) {
        if (wait) {
            Clock::Advance(5000);
            PostMessage(WM_ACTIVATEAPP, 1, 0);
        }
    });
    RunLoopPass(); // waits, then forgets the 5 s
    SetEventPump(nullptr);
    RunLoopPass(); // the activation itself
    EXPECT_TRUE(g_bAppActive);
    // 60 ms is one tick with 10 left over. Had the 5 s counted as well, this pass would show three
    // updates, the cap.
    Clock::Advance(60);
    RunLoopPass();
    EXPECT_EQ(Updates().size(), 1u);
}

TEST_F(MainLoopTest, CloseAndLostDeviceAndVideo) {
    bool lost = true;
    // While the frame cannot begin, the pass is idle and leaves the owed time alone, so the 100 ms
    // still give two updates once the device is back.
    g_ShellServices.beginFrame = [&] { return !lost; };
    Clock::Advance(100);
    EXPECT_EQ(RunLoopPass(), LoopPass::Idle);
    EXPECT_TRUE(Updates().empty());
    lost = false;
    RunLoopPass();
    EXPECT_EQ(Updates().size(), 2u); // the owed time grew while the device was lost
    g_bVideoPlaying = true;
    // During a video WndProc reports the mouse message as not handled, whereas WM_CLOSE below is
    // handled and leads to a quit in the next pass.
    EXPECT_FALSE(WndProc(WM_MOUSEMOVE, 0, 0));
    g_bVideoPlaying = false;
    EXPECT_TRUE(WndProc(WM_CLOSE, 0, 0));
    EXPECT_EQ(RunLoopPass(), LoopPass::Quit);
}

} // namespace

#include "Shell/WinMain.h"
#include <csignal>

// The name depends on the signal together with its code, as with the two SIGFPE cases. A signal
// without a name of its own, here SIGABRT, falls back to Unknown Exception.
TEST(CrashHandler, NamesTheSignals) {
    EXPECT_STREQ(CrashName(SIGSEGV, 0), "Access Violation");
    EXPECT_STREQ(CrashName(SIGFPE, FPE_INTDIV), "Integer Divide by Zero");
    EXPECT_STREQ(CrashName(SIGFPE, FPE_FLTUND), "Float Uderflow");
    EXPECT_STREQ(CrashName(SIGILL, ILL_ILLOPC), "Illegal Instruction");
    EXPECT_STREQ(CrashName(SIGBUS, BUS_ADRALN), "Data Type Misalignment");
    EXPECT_STREQ(CrashName(SIGABRT, 0), "Unknown Exception");
}
