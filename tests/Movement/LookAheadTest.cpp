#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/MoverFixture.h"

#include <functional>
#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

constexpr int32_t kLeg = MovePlanned | MoveMachineMade;

class LookAhead : public ::testing::Test {
protected:
    void SetUp() override { g_pCLHolder = &store; }
    void TearDown() override { g_pCLHolder = nullptr; }

    // A person with a planned path of four legs queued, the look-ahead found on it.
    TestMover* Walker() {
        TestMover* p = W.Add(kKindPerson, &personType, 100, 200, 4);
        p->m_fStepSpeed = 2.0f;
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE(QueueGoAction(p, 4, 100 + 40 * i, 200, -1, 0, kLeg, 0.0, 0.0, SMoveTarget{}));
        p->FindMoveActions();
        EXPECT_EQ(p->m_pCurMove, p->GetAction(0));
        EXPECT_EQ(p->m_pNextMove, p->GetAction(1));
        return p;
    }
    // A look-ahead pointer is empty or names an action still queued.
    static bool Queued(const TestMover* p, const CAction* a) {
        if (!a)
            return true;
        for (int i = 0; i < p->GetActionCount(); ++i)
            if (p->GetAction(i) == a)
                return true;
        return false;
    }

    // The types outlive the world that deletes the movers.
    CCLHolder store;
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType wallType{"Wall", 200, 12, 0.0f, 10};
    MoverWorld W;
};

TEST_F(LookAhead, FindsThePlainLegsAndJoinsThemOnAFreeWay) {
    TestMover* p = Walker();
    EXPECT_EQ(ClassifyLookAheadMove(p->GetAction(0)), 2);
    // A turn made by the path finder is passed over; a turn the player gave is not.
    ASSERT_TRUE(QueueTurnAction(p, 3, 140, 200, 4, 1, MovePlanned));
    EXPECT_EQ(ClassifyLookAheadMove(p->GetAction(1)), 1);
    ASSERT_TRUE(QueueTurnAction(p, 4, 140, 200, 4, 1, 0));
    EXPECT_EQ(ClassifyLookAheadMove(p->GetAction(p->GetActionCount() - 1)), 0);
    p->FindMoveActions();
    EXPECT_EQ(p->m_pNextMove, p->GetAction(2)); // the planned turn stepped over
    // The straight way from the first leg's end to the next one's is free: what lies
    // between goes, and the look-ahead walks on.
    CAction* next = p->m_pNextMove;
    p->InsertLookAheadMove();
    EXPECT_EQ(p->GetAction(1), next);
    EXPECT_TRUE(Queued(p, p->m_pCurMove));
    EXPECT_TRUE(Queued(p, p->m_pNextMove));
    EXPECT_FALSE(p->IsNearOccupiedTarget());
}

TEST_F(LookAhead, EveryDeletionUnderItResetsThePointersIntoTheQueue) {
    struct Case {
        const char* name;
        std::function<void(TestMover*)> change;
    };
    const Case cases[] = {
        {"mode 0", [](TestMover* p) { p->QueueMoveTo(0, 300, 300, -1); }},
        {"mode 5", [](TestMover* p) { p->QueueMoveTo(5, 300, 300, -1); }},
        {"mode 5 with a turn", [](TestMover* p) { p->QueueMoveTo(5, 300, 300, 6); }},
        {"RemoveAction", [](TestMover* p) { p->RemoveAction(p->m_pNextMove); }},
        {"RemoveAction of the front", [](TestMover* p) { p->RemoveAction(p->m_pCurMove); }},
        {"ClearActions", [](TestMover* p) { p->ClearActions(); }},
        {"FinishAction", [](TestMover* p) { p->FinishAction(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMover* p = Walker();
        c.change(p);
        EXPECT_TRUE(Queued(p, p->m_pCurMove));
        EXPECT_TRUE(Queued(p, p->m_pNextMove));
        // The operations that read the pointers (the sanitizer build sees any freed one).
        p->InsertLookAheadMove();
        p->StepNextMove();
        ClassifyLookAheadMove(p->m_pCurMove);
        p->IsNearOccupiedTarget();
        p->FindMoveActions();
        EXPECT_TRUE(Queued(p, p->m_pCurMove));
        EXPECT_TRUE(Queued(p, p->m_pNextMove));
        p->SetPosition(-500, -500, false, 0);
    }
}

TEST_F(LookAhead, AnOrderGivenWhileWalkingAPlannedPathIsFollowed) {
    // A wall that takes a path of several legs to pass.
    W.Add(kKindCar, &wallType, 300, 200, 0);
    TestMover* p = W.Add(kKindPerson, &personType, 100, 200, 4);
    ASSERT_TRUE(QueueGoAction(p, 4, 500, 200, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
    int t = 0;
    for (; t < 200 && p->GetActionCount() < 4; ++t)
        W.Tick();
    ASSERT_GE(p->GetActionCount(), 4) << "a path of three legs and the advance";
    for (int k = 0; k < 20; ++k)
        W.Tick();
    ASSERT_TRUE(p->m_pCurMove || p->m_pNextMove);
    // The player orders it elsewhere: every leg but the running one goes.
    p->QueueMoveTo(5, 100, 400, -1);
    EXPECT_TRUE(Queued(p, p->m_pCurMove));
    EXPECT_TRUE(Queued(p, p->m_pNextMove));
    for (t = 0; t < 2000 && p->GetActionCount() > 0; ++t)
        W.Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_NEAR(p->m_fPosX, 100.0f, 1.0f);
    EXPECT_NEAR(p->m_fPosY, 400.0f, 1.0f);
}

} // namespace
