/*
 * Checks how movers walk, turn, seek and go straight, mostly by queueing actions on a mover in a
 * small world, ticking it, and then looking at the queue, the position and the direction. Some
 * tests call Start or a turn step directly, where the bare return code matters. Others save an
 * action to memory and load it into a second one to pin down the record. The tests share a fixture
 * that lends its store to the global g_pCLHolder for the length of one test.
 */
#include "Action/Actions/MoveActions.h"
#include "Action/ActionArgs.h"
#include "Action/ActionFactory.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/MoverFixture.h"
#include "Platform/Stream.h"

#include <cstring>
#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

// The go action's arguments are positional: the target handle is the ninth of twelve values and
// the range the last, so the constants between must stay even where a test has no use for them.
// With a target the tests pass 0, 0 as the point, because the action takes the target's position
// instead.
ActionArgs GoArgs(double x, double y, int32_t reverse, int32_t flags, CBaseObject** target, int32_t range) {
    return ActionArgs()
        .Double(x)
        .Double(y)
        .Int(-1)
        .Int(reverse)
        .Int(flags)
        .Double(0)
        .Double(0)
        .Int(0)
        .Handle(target)
        .Double(0)
        .Double(0)
        .Int(range);
}

// Mode 1 takes the heading as an absolute direction, mode 0 as steps added to the owner's present
// one. The point 0, 0 makes no demand on where the owner stands: movers at 100, 100 turn with it,
// while a point 21 away cancels the turn.
ActionArgs TurnArgs(double x, double y, int32_t heading, int32_t mode, int32_t flags = 0) {
    return ActionArgs().Double(x).Double(y).Int(heading).Int(mode).Int(flags);
}

class MoveActions : public ::testing::Test {
protected:
    // The global borrows a member of the fixture, so TearDown has to clear it before the fixture
    // and its store are destroyed.
    void SetUp() override { g_pCLHolder = &store; }
    void TearDown() override { g_pCLHolder = nullptr; }
    CCLHolder store;
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    // The four vehicle types carry the same numbers and differ in name alone, so a different route
    // for one of them can come only from its name.
    MoverType carType{"F101", 20, 8, 4.0f, 12};
    MoverType exemptType{"f115", 20, 8, 4.0f, 12};
    MoverType heliType{"Civil - Helicopter", 20, 8, 4.0f, 12};
    MoverType misspeltType{"Civil - Heilkopter", 20, 8, 4.0f, 12};
    // Declared after the types whose addresses its movers are given, so it is destroyed before
    // them.
    MoverWorld w;
};

// The target is 20 away and the range is 30, so the go is done on its first tick and no search is
// ever made. The point is already the target's right after AddAction, before any tick.
TEST_F(MoveActions, ATargetWithinRangeEndsTheFirstStartAndNeverPlans) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    TestMover* t = w.Add(kKindPerson, &personType, 120, 100, 4);
    ASSERT_TRUE(p->AddAction(4, kActGo, GoArgs(0, 0, 0, 0, t->m_ppHandle, 30)));
    EXPECT_EQ(static_cast<CMoveAction*>(p->GetFrontAction())->m_dX, 120.0); // the point taken from the target
    w.Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_pSearch, nullptr);
}

TEST_F(MoveActions, FirstStartRestartsThenCarsAskForRoadRoutesFarAway) {
    struct Case {
        MoverType* type;
        float distance;
        int32_t flags;
        int32_t second;
    };
    // A road route needs a car more than 300 away: 301 asks for one, 300 does not. Either flag, an
    // exempt name or being a person leads to a plain path search even beyond that. The misspelt
    // helicopter name is not exempt and gets the road route.
    const Case cases[] = {
        {&carType, 301, 0, ActFindRoadRoute},      {&carType, 300, 0, ActFindPath},
        {&carType, 301, MoveChained, ActFindPath}, {&carType, 301, MoveNoRoadRoute, ActFindPath},
        {&exemptType, 301, 0, ActFindPath},        {&heliType, 301, 0, ActFindPath},
        {&misspeltType, 301, 0, ActFindRoadRoute}, {&personType, 500, 0, ActFindPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->m_pName + " " + std::to_string(c.distance));
        TestMover* m = w.Add(c.type == &personType ? kKindPerson : kKindCar, c.type, 100, 100, 4);
        std::unique_ptr<CAction> go(
            CreateAction(kActGo, m->m_ppHandle, GoArgs(100 + c.distance, 100, 0, c.flags, nullptr, 0)));
        ASSERT_TRUE(go);
        // The action is held here and not queued, so the test sets its number and calls Start
        // itself. The first call answers with a restart, and the choice of route shows only on the
        // second.
        go->m_iNumber = kActGo;
        EXPECT_EQ(go->Start(), ActRestart);
        EXPECT_EQ(go->Start(), c.second);
        if (c.second == ActFindPath && m->m_iKind == kKindCar)
            EXPECT_FALSE(m->m_cMoveFlags & kMoveRouting);
        // The movers of all cases share one world, so each is moved away before the next is put on
        // the same spot.
        m->SetPosition(-1000, -1000, false, 0);
    }
}

TEST_F(MoveActions, APersonTurnsToAReachedTargetACarDoesNot) {
    for (int kind : {kKindPerson, kKindCar}) {
        SCOPED_TRACE(kind);
        MoverWorld world;
        TestMover* m = world.Add(kind, kind == kKindCar ? &carType : &personType, 100, 100, 4);
        TestMover* t = world.Add(kKindPerson, &personType, 300, 160, 0);
        ASSERT_TRUE(m->AddAction(4, kActGo, GoArgs(0, 0, 0, 0, t->m_ppHandle, 60)));
        // Stays -1 if no turn ever comes to the front of the queue, which is what the car must
        // show.
        int turnHeading = -1;
        for (int i = 0; i < 400 && m->GetActionCount() > 0; ++i) {
            world.Tick();
            if (CAction* front = m->GetFrontAction(); front && front->m_iNumber == kActTurn) {
                turnHeading = static_cast<CMoveAction*>(front)->m_iHeading;
                break;
            }
        }
        EXPECT_LE(DistanceXY(m->m_fPosX, m->m_fPosY, 300, 160), 60.0f);
        if (kind == kKindPerson) {
            // The heading is worked out from where the person stopped, up to 60 short of the
            // target, and not from where the walk began.
            EXPECT_EQ(turnHeading, m->GetDirectionTo(m->m_fPosX, m->m_fPosY, 300, 160));
            for (int i = 0; i < 20 && m->GetActionCount() > 0; ++i)
                world.Tick();
            EXPECT_EQ(m->m_cActDir, turnHeading);
        } else {
            EXPECT_EQ(turnHeading, -1);
        }
    }
}

// There are sixteen directions. From 0 to 8 both ways are eight steps long and the turn counts
// upwards; from 0 to 9 it is shorter to go down through 15, in seven steps. The lists hold the
// final heading once, so the tick that reaches it must also end the action; a further tick would
// add a repeated entry.
TEST_F(MoveActions, TurnsGoOneStepATickAndTheOppositeClockwise) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 0);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(0, 0, 8, 1)));
    std::vector<int> seen;
    for (int i = 0; i < 12 && p->GetActionCount() > 0; ++i) {
        w.Tick();
        seen.push_back(p->m_cActDir);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    p->SetPositionFacing(100, 100, false, 0);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(0, 0, 9, 1)));
    seen.clear();
    for (int i = 0; i < 12 && p->GetActionCount() > 0; ++i) {
        w.Tick();
        seen.push_back(p->m_cActDir);
    }
    EXPECT_EQ(seen, (std::vector<int>{15, 14, 13, 12, 11, 10, 9}));
}

TEST_F(MoveActions, RelativeTurnIsMadeAbsoluteAndSavedSo) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 3);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(0, 0, 8, 0)));
    // The first tick turns the relative 8 into 3 + 8 = 11 and switches the mode to 1. Were the
    // mode left at 0, a loaded turn would add its heading to the direction a second time.
    w.Tick();
    auto* turn = static_cast<CAction_Turn*>(p->GetFrontAction());
    EXPECT_EQ(turn->m_iMode, 1);
    EXPECT_EQ(turn->m_iHeading, 11);
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(turn->Save(out));
    }
    const std::vector<uint8_t>& b = sink.Data();
    ASSERT_GE(b.size(), 4u);
    // The mode is the last four bytes of the record. They are copied out because their place in
    // the buffer need not be aligned for an int32_t.
    int32_t mode;
    std::memcpy(&mode, &b[b.size() - 4], 4);
    EXPECT_EQ(mode, 1);
    CAction_Turn loaded(p->m_ppHandle);
    Platform::MemorySource src(b);
    Platform::BinaryReader in(src);
    in.I32(); // the number, read by the queue
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.m_iHeading, 11);
    EXPECT_EQ(loaded.m_iMode, 1);
    for (int i = 0; i < 10 && p->GetActionCount() > 0; ++i)
        w.Tick();
    EXPECT_EQ(p->m_cActDir, 11);
}

// A point 21 away cancels the whole queue, so the idle behind the turn goes too. At exactly 20 the
// turn is still made, and one tick brings the person from 0 to 1.
TEST_F(MoveActions, ATurnFarFromItsPointCancelsTheQueue) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 0);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(121, 100, 8, 1)));
    ASSERT_TRUE(p->AddAction(4, kActIdle));
    w.Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(120, 100, 8, 1)));
    w.Tick();
    EXPECT_EQ(p->m_cActDir, 1);
}

// The first step would swing the car's box into the person. The car goes back to direction 0, the
// person gets an escape weight, and the turn stays in the queue, so the next tick can try the same
// step again.
TEST_F(MoveActions, ACarTurningIntoAPedestrianPushesItAndTriesAgain) {
    TestMover* car = w.Add(kKindCar, &carType, 100, 100, 0);
    TestMover* person = w.Add(kKindPerson, &personType, 112, 93, 0);
    person->mode = 0;
    ASSERT_TRUE(car->AddAction(4, kActTurn, TurnArgs(0, 0, 4, 1)));
    w.Tick();
    EXPECT_EQ(car->m_cActDir, 0); // the turn is undone
    EXPECT_EQ(person->m_aEscape[5].weight, 1000);
    EXPECT_EQ(car->GetActionCount(), 1);
    // Out of the way, the turn goes on.
    person->SetPosition(500, 500, false, 0);
    w.Tick();
    EXPECT_EQ(car->m_cActDir, 1);
}

// The target is 10 away with a range of 20, so the step ends where the owner stands, although its
// own point lies 50 further on.
TEST_F(MoveActions, ASeekStepWithinRangeEndsWithoutMoving) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 0);
    TestMover* t = w.Add(kKindPerson, &personType, 110, 100, 0);
    ASSERT_TRUE(p->AddAction(
        4, kActSeekObject,
        ActionArgs().Double(150).Double(100).Int(4).Int(0).Handle(t->m_ppHandle).Double(0).Double(0).Int(20)));
    w.Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_fPosX, 100.0f);
    // Out of range it places the owner at its point when that is free.
    ASSERT_TRUE(
        p->AddAction(4, kActSeekObject,
                     ActionArgs().Double(150).Double(100).Int(4).Int(0).Handle(nullptr).Double(0).Double(0).Int(0)));
    w.Tick();
    EXPECT_EQ(p->m_fPosX, 150.0f);
    EXPECT_EQ(p->m_cActDir, 4);
}

TEST_F(MoveActions, TheLookAheadStepJoinsAtMostTenMovesInATick) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    p->m_fStepSpeed = 2.0f; // as the move's start set it
    const SMoveTarget none;
    // Thirteen planned legs along a free line, the last one the move's own.
    QueueGoAction(p, 4, 400, 100, 4, 0, MoveMachineMade, 0, 0, none);
    // Queue mode 1 pushes to the front, so the legs are added from the last to the first. The
    // queue then reads 120, 140 and so on to 340, with 400 at the back.
    for (int i = 12; i >= 1; --i)
        QueueGoAction(p, 1, 100 + 20 * i, 100, 4, 0, MovePlanned | MoveMachineMade, 0, 0, none);
    // Pushed last, and therefore the first action to run.
    QueueAdvanceAction(p, 1, 100, 100, 4, MovePlanned | MoveMachineMade);
    ASSERT_EQ(p->GetActionCount(), 14);
    w.Tick();
    // Ten joins remove nine legs, and the look-ahead step itself is done.
    EXPECT_EQ(p->GetActionCount(), 14 - 9 - 1);
    // The nine removed legs are those to 120 up to 280, which leaves 300, 320, 340 and 400.
    EXPECT_EQ(static_cast<CMoveAction*>(p->GetFrontAction())->m_dX, 300.0);
}

TEST_F(MoveActions, StraightMoveModes) {
    MoverType wallType{"Wall", 200, 10, 0.0f, 10};
    for (int32_t mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        MoverWorld world;
        TestMover* p = world.Add(kKindPerson, &personType, 100, 100, 4);
        world.Add(kKindCar, &wallType, 150, 100, 0);
        ASSERT_TRUE(p->AddAction(4, kActGoStraight, ActionArgs().Double(200).Double(100).Int(mode).Int(0)));
        // The limit on ticks is what ends the loop for mode 1, whose move stays queued in front of
        // the wall.
        for (int i = 0; i < 80 && p->GetActionCount() > 0; ++i)
            world.Tick();
        if (mode == 0) {
            EXPECT_EQ(p->GetActionCount(), 0); // through everything
            EXPECT_EQ(p->m_fPosX, 200.0f);
        } else if (mode == 1) {
            EXPECT_EQ(p->GetActionCount(), 1); // waits
            EXPECT_LT(p->m_fPosX, 150.0f);
        } else {
            EXPECT_EQ(p->GetActionCount(), 0); // ends
            EXPECT_LT(p->m_fPosX, 150.0f);
        }
    }
}

TEST_F(MoveActions, GoNearestRecordAndEmptyCount) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    std::unique_ptr<CAction> a(
        CreateAction(kActGoNearest, p->m_ppHandle,
                     ActionArgs().Int(2).Double(10).Double(20).Int(3).Double(30).Double(40).Int(5).Int(530)));
    ASSERT_TRUE(a);
    auto* near = static_cast<CAction_GoNearest*>(a.get());
    ASSERT_EQ(near->m_iCount, 2);
    EXPECT_EQ(near->m_pPoints[1].fY, 40.0f);
    EXPECT_EQ(near->m_iFlags, 530);
    Platform::MemorySink with, without;
    {
        Platform::BinaryWriter out(with);
        near->Save(out);
    }
    CAction_GoNearest empty(p->m_ppHandle);
    {
        Platform::BinaryWriter out(without);
        empty.Save(out);
    }
    // Two points of 16 bytes each; the empty action writes the same record without them.
    EXPECT_EQ(with.Data().size() - without.Data().size(), 32u);
    EXPECT_EQ(with.Data()[with.Data().size() - 1], 0); // filler bytes written as zeros
    EXPECT_EQ(empty.Start(), ActFinished);
    // A count out of range in a record fails it.
    std::vector<uint8_t> bytes = with.Data();
    // The count is the four-byte value directly before the 32 bytes of points. Changing its first
    // byte from 2 to 9 is enough to make the load fail.
    const size_t countAt = bytes.size() - 32 - 4;
    bytes[countAt] = 9;
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    in.I32();
    CAction_GoNearest bad(p->m_ppHandle);
    EXPECT_FALSE(bad.Load(in));
}

TEST_F(MoveActions, GoRecordKeepsItsTargetByKindIndexAndId) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    TestMover* t = w.Add(kKindCar, &carType, 300, 100, 4);
    CAction_Go go(p->m_ppHandle);
    // The action was built directly and not through the queue, so the number that opens its record
    // is set by hand. The reader below skips that number before calling Load.
    go.m_iNumber = kActGo;
    go.m_Target.target = t->m_ppHandle;
    go.m_Target.targetId = t->m_iId;
    go.m_Target.range = 7;
    go.m_iReverse = 1;
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(go.Save(out));
    }
    CAction_Go back(p->m_ppHandle);
    Platform::MemorySource src(sink.Data());
    Platform::BinaryReader in(src);
    in.I32();
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.m_Target.target, t->m_ppHandle);
    EXPECT_EQ(back.m_Target.targetId, t->m_iId);
    EXPECT_EQ(back.m_Target.range, 7);
    EXPECT_EQ(back.m_iReverse, 1);
}

TEST_F(MoveActions, TurnStepOfTheTurnToActionsUndoesAnOverlap) {
    TestMover* car = w.Add(kKindCar, &carType, 100, 100, 0);
    EXPECT_EQ(TurnStepToward(car, 3), ActRunning);
    EXPECT_EQ(car->m_cActDir, 1);
    TestMover* other = w.Add(kKindPerson, &personType, 118, 98, 0);
    (void)other;
    // The step from 1 to 2 would touch the person at 118, 98, so the direction is put back. Unlike
    // the queued turn, which stays and tries again, this helper reports that it is finished.
    EXPECT_EQ(TurnStepToward(car, 4), ActFinished);
    EXPECT_EQ(car->m_cActDir, 1);
    // A heading already reached also finishes, without a step.
    EXPECT_EQ(TurnStepToward(car, 1), ActFinished);
}

} // namespace

namespace {
TEST_F(MoveActions, RelativeTurnsWrapToNonNegativeDirections) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 1);
    ASSERT_TRUE(p->AddAction(4, kActTurn, TurnArgs(0, 0, -3, 0)));
    w.Tick();
    // 1 - 3 gives -2, which wraps to 14. The same tick already makes the first step, from 1 down
    // to 0.
    EXPECT_EQ(static_cast<CMoveAction*>(p->GetFrontAction())->m_iHeading, 14);
    EXPECT_EQ(p->m_cActDir, 0);
}
} // namespace

namespace {

TEST_F(MoveActions, ALegPushedWithoutAStartNeverWrapsTheBlockedWait) {
    // A leg pushed in front (mode 1) does not start, so nothing refills the budget.
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    TestMover* b = w.Add(kKindPerson, &personType, 104, 100, 4);
    ASSERT_TRUE(QueueTurnAction(b, 4, 104, 100, 8, 1, 0)); // a blocker about to move
    ASSERT_TRUE(QueueGoAction(p, 1, 400, 100, -1, 0, MoveMachineMade, 0.0, 0.0, SMoveTarget{}));
    // Speed and moving flag are set by hand, since the start that would set them does not run for
    // this leg.
    p->m_fStepSpeed = 2.0f;
    p->m_cMoveFlags |= kMoveMoving;
    ASSERT_EQ(p->m_cBlockedWait, 0);
    // Only this person is processed, so the blocker keeps its place and its queued turn. Counting
    // an unsigned byte down from 0 would give 255, and 255 ticks of 50 ms make the 12.75 s.
    p->ProcessActions();
    EXPECT_EQ(p->m_cBlockedWait, 0); // not 255: the next block waits no 12.75 s
}

// The car at 200, 100 stands between start and goal, so a detour is needed and the move must give
// up within ten ticks without leaving a search behind. The second move has nothing in its way and
// arrives even though the store is still null.
TEST_F(MoveActions, WithoutTheCornerStoreASearchAroundAnObstacleFails) {
    g_pCLHolder = nullptr;
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    w.Add(kKindCar, &carType, 200, 100, 0);
    ASSERT_TRUE(QueueGoAction(p, 4, 300, 100, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
    for (int t = 0; t < 10 && p->GetActionCount() > 0; ++t)
        w.Tick();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_pSearch, nullptr);
    // A free way needs no corners.
    ASSERT_TRUE(QueueGoAction(p, 4, 100, 150, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
    for (int t = 0; t < 200 && p->GetActionCount() > 0; ++t)
        w.Tick();
    EXPECT_EQ(p->m_fPosY, 150.0f);
}

} // namespace

namespace {

TEST_F(MoveActions, ActionsAnswerTheirTargetsWithoutASwitchOnNumbers) {
    TestMover* p = w.Add(kKindPerson, &personType, 100, 100, 4);
    TestMover* t = w.Add(kKindPerson, &personType, 300, 100, 4);
    ASSERT_TRUE(p->AddAction(4, kActGo, GoArgs(0, 0, 0, 0, t->m_ppHandle, 10)));
    ASSERT_TRUE(p->AddAction(4, kActWait, ActionArgs().Int(1000)));
    // A value that differs from the target's id, so the check below proves that the call wrote it.
    int32_t id = -5;
    EXPECT_EQ(p->GetAction(0)->GetTargetHandle(&id), t->m_ppHandle);
    EXPECT_EQ(id, t->m_iId);
    EXPECT_EQ(p->GetAction(0)->GetTargetObject(), t);
    EXPECT_EQ(p->GetAction(1)->GetTargetHandle(&id), nullptr); // none by default
    EXPECT_EQ(p->GetAction(1)->GetTargetObject(), nullptr);
    // A target that is gone is no target.
    w.scope.world.DeletePerson(t->m_ppHandle, false);
    // The action stays in the queue after the person is deleted; looking up its target then gives
    // null and not a stale object.
    EXPECT_EQ(p->GetAction(0)->GetTargetObject(), nullptr);
}

} // namespace
