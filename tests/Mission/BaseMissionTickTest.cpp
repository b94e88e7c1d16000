// The base mission's tick, times, texts and money, without a level.
#include "Base/Config.h"
#include "Base/Log.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionScreens.h"
#include "Mission/MissionServices.h"
#include "Platform/Clock.h"
#include "Platform/Messages.h"
#include "Screens/LocMainMenu.h"
#include "Shell/Shell.h"
#include "Ui/Location.h"
#include "Units/Car/Car.h"
#include "World/HelpSys.h"
#include "World/WorldFixture.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A mission whose results and hooks the test sets.
class ScriptedMission : public CBaseMission {
public:
    bool IsFailed() override { return failed; }
    bool IsAccomplished() override { return accomplished; }
    // Counting the calls lets a test tell whether a tick got as far as Update or stopped before
    // it, and updateAnswer is what Tick sees as the mission's wish to go on.
    bool Update() override {
        ++updates;
        return updateAnswer;
    }
    // Stores the tick counter instead of a plain count, so one comparison of the list proves both
    // how often the time ran out and on which tick.
    void OnTimeOut() override { timeOuts.push_back(m_iTicks); }

    bool failed = false;
    bool accomplished = false;
    bool updateAnswer = true;
    int updates = 0;
    std::vector<int32_t> timeOuts;
};

// The screen seams record what the mission asked; the current mission is the test's.
class BaseMissionTick : public ::testing::Test {
protected:
    // The old hooks and the old current mission are copied in the initialiser list, before the
    // body overwrites both globals.
    BaseMissionTick() : m_Old(g_MissionScreens), m_pOldMission(g_pCurrentMission) {
        g_MissionScreens = SMissionScreenHooks();
        g_MissionScreens.endMission = [this](bool won) { ends.push_back(won ? 1 : 0); };
        g_MissionScreens.overviewEntries = [this] { return entries; };
        g_pHelpSys = &help;
        // Tick does nothing for a mission that is not started, so without this flag the tests
        // below would see no ticks at all.
        mission.m_bStarted = 1;
        g_pCurrentMission = &mission;
    }
    // The hooks capture this fixture and two globals point at its members, so all three are reset
    // here, while those members still exist. The help system goes back to null, not to an earlier
    // value.
    ~BaseMissionTick() override {
        g_MissionScreens = m_Old;
        g_pCurrentMission = m_pOldMission;
        g_pHelpSys = nullptr;
    }

    ScriptedMission mission;
    CHelpSys help;
    std::vector<int> ends;
    int32_t entries = 0;

private:
    SMissionScreenHooks m_Old;
    CBaseMission* m_pOldMission;
};

TEST_F(BaseMissionTick, FailureIsTestedBeforeSuccessAndForcedResultsCount) {
    struct Case {
        const char* what;
        bool failed, accomplished;
        int32_t forced;
        int end; // -1 none, 0 lost, 1 won
    };
    // Failure outranks a forced win, and a forced 2 outranks success, so the expected end follows
    // from the order of the checks: failed with forced 1 still gives 0.
    const Case cases[] = {
        {"both on one tick", true, true, -1, 0},
        {"failed", true, false, -1, 0},
        {"accomplished", false, true, -1, 1},
        {"forced 2 beats accomplished", false, true, 2, 0},
        {"forced 1 loses to failed", true, false, 1, 0},
        {"forced 1", false, false, 1, 1},
        {"nothing yet", false, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMission m;
        m.m_bStarted = 1;
        m.failed = c.failed;
        m.accomplished = c.accomplished;
        m.m_iForcedResult = c.forced;
        // The local mission is current only inside this pass; the fixture's mission is put back at
        // the end, so the global does not point at a dead object.
        g_pCurrentMission = &m;
        ends.clear();
        EXPECT_TRUE(m.Tick());
        // Comparing the whole list also catches a result that is reported twice on the same tick.
        EXPECT_EQ(ends, c.end < 0 ? std::vector<int>{} : std::vector<int>{c.end});
        EXPECT_EQ(m.m_bFinished, c.end >= 0);
        // The result is decided before Update is called, so a tick that ends the mission leaves
        // the count at 0.
        EXPECT_EQ(m.updates, c.end < 0 ? 1 : 0);
        // A finished mission does nothing more.
        EXPECT_TRUE(m.Tick());
        EXPECT_EQ(ends.size(), c.end < 0 ? 0u : 1u);
        // The deciding tick is still counted, but a finished mission no longer counts: two calls
        // of Tick give 1 after a result and 2 without one.
        EXPECT_EQ(m.m_iTicks, 1 + (c.end < 0 ? 1 : 0));
        g_pCurrentMission = &mission;
    }
}

TEST_F(BaseMissionTick, AnUnstartedMissionDoesNotTick) {
    mission.m_bStarted = 0;
    // Doing nothing still answers true, because the main loop takes false as the order to end the
    // mission.
    EXPECT_TRUE(mission.Tick());
    EXPECT_EQ(mission.m_iTicks, 0);
    EXPECT_EQ(mission.updates, 0);
}

TEST_F(BaseMissionTick, UpdateAnsweringFalseEndsTheTickWithFalseAndNoResult) {
    mission.updateAnswer = false;
    EXPECT_FALSE(mission.Tick());
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(mission.m_bFinished);
}

TEST_F(BaseMissionTick, ACountdownOf100CallsOnTimeOutOnceOnThe100thTick) {
    mission.m_iCountdown = 100;
    mission.m_bCountdownOn = 1;
    // Runs far past the hundredth tick to show that the countdown stays at 0 and does not fire
    // again. The recorded value 100 shows that the tick counter is already raised when OnTimeOut
    // is called.
    for (int i = 0; i < 250; ++i)
        mission.Tick();
    EXPECT_EQ(mission.timeOuts, std::vector<int32_t>{100});
    EXPECT_EQ(mission.m_iCountdown, 0);

    // A countdown that is switched on but was never given a time does not count as run out.
    ScriptedMission none;
    none.m_bStarted = 1;
    none.m_bCountdownOn = 1;
    for (int i = 0; i < 250; ++i)
        none.Tick();
    EXPECT_TRUE(none.timeOuts.empty());
}

TEST_F(BaseMissionTick, TheTickCounterWrapsAfter24Hours) {
    // At 20 ticks a second a day has 24 * 3600 * 20 = 1728000 ticks, so 1727999 is the last value
    // before the counter returns to 0.
    mission.m_iTicks = 1727999;
    mission.Tick();
    EXPECT_EQ(mission.m_iTicks, 0);
}

TEST_F(BaseMissionTick, ThePlayTimeIsTheCurrentMissionsTicksInHoursMinutesSeconds) {
    struct Case {
        int32_t ticks, h, m, s;
    };
    // Part seconds are dropped: 1219 / 20 is 60 whole seconds with 19 ticks left over, which gives
    // 0:01:00, and 19 ticks give 0:00:00.
    for (const Case& c : {Case{1727999, 23, 59, 59}, Case{72000, 1, 0, 0}, Case{1219, 0, 1, 0}, Case{19, 0, 0, 0}}) {
        SCOPED_TRACE(c.ticks);
        mission.m_iTicks = c.ticks;
        // Starting from -1 exposes an output that was never written, which a start of 0 would
        // hide.
        int32_t h = -1, m = -1, s = -1;
        CBaseMission other;
        other.GetPlayTime(&h, &m, &s); // reads the current mission, not itself
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
        // A caller may pass null for the parts it does not want; this call only has to return.
        other.GetPlayTime(nullptr, &m, nullptr);
    }
    // 3 * 1200 + 40 = 3640 ticks are 182 seconds, or 0:03:02, which the check below packs into the
    // one number 302.
    mission.m_iCountdown = 3 * 1200 + 40;
    int32_t h = -1, m = -1, s = -1;
    mission.GetCountdownTime(&h, &m, &s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 302);
}

// The start hint at tick 300: once, only while nothing was sent.
class StartHint : public BaseMissionTick {
protected:
    // Sets the counter to 299 so that the single tick lands on 300, and clears the hint first so
    // that the answer speaks of this tick alone. It leaves m_bStartHintDone as it is, so a caller
    // that wants a second try must clear it.
    bool HintAtTick300() {
        help.m_pHint.reset();
        mission.m_iTicks = 299;
        mission.Tick();
        return help.m_pHint.has_value();
    }
};

TEST_F(StartHint, ShowsOnceWhenNothingWasSent) {
    EXPECT_TRUE(HintAtTick300());
    EXPECT_EQ(*help.m_pHint, "Drücken Sie die Leertaste und gehen Sie dann in die Basis, um die Einsatzkräfte zum "
                             "Unfallort zu beordern!");
    // The hint lasts 10000 ms, and at 50 ms a tick that is 200 ticks.
    EXPECT_EQ(help.m_iHintTicks, 10000 / 50);
    EXPECT_EQ(help.m_iHintPriority, 1);
    EXPECT_FALSE(HintAtTick300()) << "considered only once";
    // With the flag cleared and the counter at 300, the next tick is number 301, so only the tick
    // number can hold the hint back.
    mission.m_bStartHintDone = 0;
    mission.m_iTicks = 300;
    help.m_pHint.reset();
    mission.Tick();
    EXPECT_FALSE(help.m_pHint) << "only on tick 300";
}

TEST_F(StartHint, AVehicleOnItsWayOrAPlayerCarSuppressesIt) {
    entries = 1;
    EXPECT_FALSE(HintAtTick300());
    // A suppressed hint is used up too: it does not turn up later when the vehicle list is empty
    // again.
    EXPECT_TRUE(mission.m_bStartHintDone);

    entries = 0;
    kv2test::WorldScope w;
    // Mode 2 comes last because the cars of earlier passes stay in the world; placed first, it
    // would suppress the hint for the other two modes as well.
    for (int32_t mode : {1, 3, 2}) {
        SCOPED_TRACE(mode);
        auto* car = new CCar;
        car->m_iMode = mode;
        w.world.InsertIntoTable(kKindCar, car);
        mission.m_bStartHintDone = 0;
        EXPECT_EQ(HintAtTick300(), mode != 2);
    }
}

// The shell's tick and stop entries reach the current mission; a held one does not tick.
TEST(MissionRoute, TheMainLoopTicksTheCurrentMissionUnlessHeldAndEndsItOnFalse) {
    const ShellServices oldShell = g_ShellServices;
    Platform::ResetMessageQueue();
    // With a manual clock, time passes only through Advance, so the number of ticks due does not
    // depend on the speed of the machine.
    Platform::Clock::SetManual(true, 100000);
    g_Config = CConfig();
    CLocation game, menu, control;
    g_pLocGame = &game;
    g_pLocMainMenu = &menu;
    g_pLocMissionControl = &control;
    g_pCurrentLocation = &game;
    g_iCurrentLocationId = 3;
    g_bAppActive = true;
    g_dwLastTickTime = Platform::Clock::GetTickCount();
    InstallMissionServices();
    bool held = true;
    // Set after InstallMissionServices so that this answer is the one in force. It reads held by
    // reference, so changing the variable later is enough to release the mission.
    g_ShellServices.missionHeld = [&] { return held; };

    // Made with new because the main loop deletes the mission when its tick answers false.
    auto* mission = new ScriptedMission;
    mission->m_bStarted = 1;
    mission->m_iCountdown = 50;
    mission->m_bCountdownOn = 1;
    g_pCurrentMission = mission;
    for (int i = 0; i < 5; ++i) {
        Platform::Clock::Advance(50);
        RunLoopPass();
    }
    EXPECT_EQ(mission->m_iTicks, 0) << "held";
    EXPECT_EQ(mission->m_iCountdown, 50);
    held = false;
    Platform::Clock::Advance(50);
    RunLoopPass();
    EXPECT_EQ(mission->m_iTicks, 1);
    EXPECT_EQ(mission->m_iCountdown, 49);
    mission->updateAnswer = false;
    Platform::Clock::Advance(50);
    RunLoopPass();
    EXPECT_EQ(g_pCurrentMission, nullptr) << "stopped and deleted";
    EXPECT_EQ(g_pCurrentLocation, &menu);

    // The locations are locals of this test, so the globals must let go of them before they are
    // destroyed.
    g_pLocGame = g_pLocMainMenu = g_pLocMissionControl = nullptr;
    g_pCurrentLocation = g_pPreviousLocation = nullptr;
    g_ShellServices = oldShell;
    Platform::Clock::SetManual(false);
    Platform::ResetMessageQueue();
}

// Whatever ends a mission says why: a result in the log, and a mission that ends without
// one says so in the log and on the main menu the loop switches to.
TEST(MissionRoute, EveryMissionEndIsLoggedAndOneWithoutAResultIsShownOnTheMenu) {
    const ShellServices oldShell = g_ShellServices;
    const SMissionScreenHooks oldScreens = g_MissionScreens;
    kv2test::TempDir dir;
    // The log is written under a relative name, so the current directory decides where it lands;
    // the temporary one keeps it apart from other runs.
    kv2test::ScopedCurrentDir cd{dir.Path()};
    Platform::ResetMessageQueue();
    Platform::Clock::SetManual(true, 100000);
    g_Config = CConfig();
    CLocation game, control, end;
    CLocMainMenu menu;
    g_pLocGame = &game;
    g_pLocMainMenu = &menu;
    g_pLocMissionControl = &control;
    g_MissionScreens = SMissionScreenHooks();
    // A mission with a result leaves through this hook to the end screen, so reaching the menu
    // instead marks the path without a result.
    g_MissionScreens.endMission = [&](bool) { SwitchScreen(&end); };
    g_bAppActive = true;
    InstallMissionServices();
    g_ShellServices.missionHeld = [] { return false; };
    struct Case {
        const char* what;
        bool failed, accomplished, updateAnswer;
        const char* line;
        CLocation* screen;
        const char* notice;
    } cases[] = {
        {"lost", true, false, true, "Mission 7 lost: -none-", &end, ""},
        {"won", false, true, true, "Mission 7 accomplished", &end, ""},
        {"no result", false, false, false, "Mission 7 \"Probe\" ended without a result", &menu,
         "Der Einsatz wurde ohne Ergebnis abgebrochen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's log, so a line found below was written by this case.
        std::remove(kLogFileName);
        g_pCurrentLocation = &game;
        g_iCurrentLocationId = 3;
        auto* mission = new ScriptedMission;
        mission->m_bStarted = 1;
        mission->m_iMissionNumber = 7;
        mission->SetTitle("Probe");
        mission->failed = c.failed;
        mission->accomplished = c.accomplished;
        mission->updateAnswer = c.updateAnswer;
        g_pCurrentMission = mission;
        // Lines the last tick up with the clock, so that the advance of 50 ms makes exactly one
        // tick due.
        g_dwLastTickTime = Platform::Clock::GetTickCount();
        Platform::Clock::Advance(50);
        RunLoopPass();
        EXPECT_EQ(g_pCurrentLocation, c.screen);
        const std::string log = kv2test::ReadFile(dir.File(kLogFileName));
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(menu.m_sNotice, c.notice);
        // A mission that ended with a result can still be current, since the hook only switches
        // the screen; it is ended here before the next case overwrites the pointer.
        if (g_pCurrentMission)
            EndCurrentMission();
    }
    // The note is shown once: the next visit of the menu has none.
    menu.Activate();
    EXPECT_EQ(menu.m_sNotice, "");

    g_pLocGame = g_pLocMainMenu = g_pLocMissionControl = nullptr;
    g_pCurrentLocation = g_pPreviousLocation = nullptr;
    g_MissionScreens = oldScreens;
    g_ShellServices = oldShell;
    Platform::Clock::SetManual(false);
    Platform::ResetMessageQueue();
}

TEST(BaseMissionParts, TextsMoneyAndDefaults) {
    CBaseMission m;
    EXPECT_EQ(m.m_iMissionNumber, 100);
    EXPECT_EQ(m.m_iCDTrack, 2);
    EXPECT_EQ(m.m_iForcedResult, -1);
    EXPECT_STREQ(m.GetFailureText(), "-none-");
    EXPECT_EQ(m.GetScore(), 100);
    EXPECT_EQ(m.GetStatisticsMask(), -1);
    EXPECT_TRUE(m.CanApplySkill(nullptr, nullptr, nullptr));
    EXPECT_TRUE(m.Setup() && m.Init() && m.Update() && m.SpareBool54() && m.OnLoadUp(nullptr, nullptr));

    m.SetTitle("Titel");
    EXPECT_STREQ(m.GetTitle(), "Titel");
    m.SetTitle(nullptr);
    EXPECT_EQ(m.GetTitle(), nullptr);
    m.SetVideoName("mi01");
    EXPECT_STREQ(m.GetVideoName(), "mi01");

    m.m_iBudget = 1000;
    m.DeadCivils = 3;
    m.m_iUnitsSent = 2;
    // The reset copies the budget into the money and clears the counters, so the budget must be
    // set before it.
    m.ResetCounters();
    EXPECT_EQ(m.m_iMoney, 1000);
    EXPECT_EQ(m.DeadCivils, 0);
    EXPECT_EQ(m.m_iUnitsSent, 0);
    // A refused purchase takes nothing: the later 600 still leaves 400 of the full 1000.
    EXPECT_FALSE(m.SpendMoney(1001));
    EXPECT_TRUE(m.SpendMoney(600));
    EXPECT_EQ(m.m_iMoney, 400);
    m.RefundMoney(600);
    EXPECT_EQ(m.m_iMoney, 1000);
    // A balance of -1 stands for unlimited money, so spending succeeds and must not subtract from
    // it.
    m.m_iMoney = -1;
    EXPECT_TRUE(m.SpendMoney(5000000));
    EXPECT_EQ(m.m_iMoney, -1) << "unlimited stays unlimited";
}

} // namespace
