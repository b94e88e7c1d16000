// The movement's question to the current mission goes through the mission's own hook.
#include "Movement/MoverFacts.h"
#include "Shell/Shell.h"
#include "World/WorldFixture.h"
#include "support/HookMission.h"

#include <gtest/gtest.h>

using kv2test::TestUnit;
using kv2test::WorldScope;

// OnMoverBlocked gets the same two units and index all three times, so only g_pCurrentMission can
// change the answer.
TEST(MissionHooks, ABlockedMoverAsksTheCurrentMissionOnlyWhileThereIsOne) {
    WorldScope w;
    TestUnit* mover = w.Add(kKindCar, 100, 100);
    TestUnit* blocker = w.Add(kKindPerson, 130, 100);
    g_pCurrentMission = nullptr;
    EXPECT_TRUE(OnMoverBlocked(mover, blocker, 2)) << "a block counts without a mission";

    CBaseMission base;
    g_pCurrentMission = &base;
    EXPECT_TRUE(OnMoverBlocked(mover, blocker, 2)) << "the base mission lets every block count";

    kv2test::HookMission mission;
    int asked = 0;
    mission.onMoverBlocked = [&](CBaseObject** unit, CBaseObject** in, int32_t index) {
        ++asked;
        EXPECT_EQ(unit, mover->m_ppHandle);
        EXPECT_EQ(in, blocker->m_ppHandle);
        EXPECT_EQ(index, 2);
        // False is the opposite of the base mission's answer, so the result below can only have
        // come from this hook.
        return false;
    };
    g_pCurrentMission = &mission;
    EXPECT_FALSE(OnMoverBlocked(mover, blocker, 2));
    EXPECT_EQ(asked, 1);
    // The mission is a local object, so the global pointer must let go of it before the test
    // returns.
    g_pCurrentMission = nullptr;
}
