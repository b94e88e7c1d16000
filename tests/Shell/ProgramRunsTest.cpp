// Two program runs in one process, as the whole-program tests make them: the second starts
// on a clock set back to where the first started and finds nothing of the first run left.
#include "Base/Direct3d.h"
#include "Mission/BaseMission.h"
#include "Mission/MissionBonus.h"
#include "Mission/MissionFactory.h"
#include "Platform/Messages.h"
#include "Screens/LocMissionControl.h"
#include "Shell/Init.h"
#include "Shell/Shell.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CLocMissionControl* Control() { return dynamic_cast<CLocMissionControl*>(g_pLocMissionControl); }

// One program: started on a fresh sample directory, the bonus mission loaded in mission
// control, then the main loop on for the given passes; the answer is the passes that the
// loading took.
int RunProgram(int passesAfter) {
    kv2test::TempDir dir;
    kv2test::PrepareSampleProgram(dir);
    if (::testing::Test::HasFatalFailure())
        return -1;
    kv2test::ScopedCurrentDir cd(dir.File("game"));
    WireShellServices();
    int passes = -1;
    if (InitGame()) {
        WndProc(Platform::WM_ACTIVATEAPP, 1, 0);
        Control()->StartMission(kBonusMission);
        for (passes = 0; passes < 1000 && Control()->m_iLoadState != CLocMissionControl::kLoaded; ++passes)
            kv2test::RunUntil([] { return false; }, 1);
        kv2test::RunUntil([] { return false; }, passesAfter);
    } else {
        ADD_FAILURE() << "the program starts";
    }
    ShutdownGame();
    kv2test::EndSampleProgram();
    return passes;
}

// The first run plays on for twenty seconds of the clock; the second, started on the clock
// set back, counts down and loads at once: the loop's clock of the first run does not hold
// it back.
TEST(ProgramRunsTest, ASecondProgramInTheProcessLoadsItsMissionAsFastAsTheFirst) {
    kv2test::MessageBoxCapture boxes;
    const int first = RunProgram(400);
    ASSERT_GT(first, 0);
    ASSERT_LT(first, 1000) << "the first run loads its mission";
    EXPECT_EQ(g_pCurrentMission, nullptr) << "the program's end ends its mission";
    EXPECT_EQ(g_Direct3d.m_pDevice, nullptr) << "the device goes with the program";
    // Mission control counts 50 ticks down before it loads, a tick a pass here (the first
    // pass makes up for at most three).
    const int second = RunProgram(0);
    EXPECT_LE(second, 60);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
