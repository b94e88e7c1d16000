#include "Movement/PathSearch.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Movement/MoverFixture.h"

#include <gtest/gtest.h>
#include <random>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

class PathSearchScenarios : public ::testing::Test {
protected:
    void SetUp() override {
        InitDirectionTable();
        g_pCLHolder = &store;
    }
    void TearDown() override { g_pCLHolder = nullptr; }

    CCLHolder store;
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType carType{"Car", 20, 8, 4.0f, 12};
    std::vector<std::unique_ptr<MoverType>> types;
    MoverWorld w;

    // A parked box: an immovable obstacle of the given half sizes on screen.
    TestMover* Box(float x, float y, int halfX, int halfY) {
        types.push_back(std::make_unique<MoverType>("Box", halfY * 2, halfX, 0.0f, 10));
        return w.Add(kKindCar, types.back().get(), x, y, 0);
    }
    static bool Go(TestMover* m, float x, float y) {
        return m->AddAction(4, kActGo,
                            ActionArgs()
                                .Double(x)
                                .Double(y)
                                .Int(-1)
                                .Int(0)
                                .Int(0)
                                .Double(0)
                                .Double(0)
                                .Int(0)
                                .Handle(nullptr)
                                .Double(0)
                                .Double(0)
                                .Int(0));
    }
    // Runs ticks until the mover's queue is empty; false when it takes too long.
    // Every tick the mover must stand free of the parked boxes.
    bool RunToEnd(TestMover* m, int maxTicks, bool checkFree = true) {
        for (int t = 0; t < maxTicks; ++t) {
            if (m->GetActionCount() == 0)
                return true;
            w.Tick();
            if (checkFree) {
                int16_t edge;
                uint8_t kind = 0;
                m->m_cMoveFlags |= kMoveMoving;
                CBaseObject** h = m->QueryCollision(0x12, m->m_fPosX, m->m_fPosY, m->m_cActDir, &edge, &kind, nullptr);
                EXPECT_EQ(h, nullptr) << "tick " << t << " at " << m->m_fPosX << "," << m->m_fPosY;
                if (h)
                    return false;
            }
        }
        return m->GetActionCount() == 0;
    }
};

TEST_F(PathSearchScenarios, AFreeWayQueuesOnePathMoveAndOneAdvance) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 200, 4);
    ASSERT_TRUE(Go(p, 400, 200));
    w.Tick(); // first Start: moving bit, restart
    w.Tick(); // second Start: the search runs and queues
    ASSERT_EQ(p->GetActionCount(), 2);
    EXPECT_EQ(p->GetAction(0)->m_iNumber, kActAdvancePath);
    EXPECT_EQ(p->GetAction(1)->m_iNumber, kActGo);
    const CMoveAction* leg = static_cast<const CMoveAction*>(p->GetAction(1));
    EXPECT_EQ(leg->m_dX, 400.0);
    EXPECT_TRUE(leg->m_iFlags & MoveMachineMade);
    EXPECT_FALSE(leg->m_iFlags & MovePlanned); // the last leg is kept on a new plan
    EXPECT_FALSE(p->GetAction(0)->m_bStartPending);
    EXPECT_TRUE(RunToEnd(p, 400));
    EXPECT_EQ(p->m_fPosX, 400.0f);
    EXPECT_EQ(p->m_fPosY, 200.0f);
}

TEST_F(PathSearchScenarios, PersonAndCarWalkAroundABoxThroughTheirQueues) {
    Box(300, 200, 12, 80);
    for (int kind : {kKindPerson, kKindCar}) {
        SCOPED_TRACE(kind);
        TestMover* m = w.Add(kind, kind == kKindCar ? &carType : &personType, 120, 200, 4);
        ASSERT_TRUE(Go(m, 480, 200));
        EXPECT_TRUE(RunToEnd(m, 3000));
        EXPECT_NEAR(m->m_fPosX, 480.0f, 1.0f);
        EXPECT_NEAR(m->m_fPosY, 200.0f, 1.0f);
        m->SetPosition(-500, -500, false, 0); // out of the way of the next one
    }
}

} // namespace
