// Turning, fleeing, waiting, stopping another object and going to its sides.
#include "Action/CrewFixture.h"

#include "Action/Actions/Action_Freeze.h"
#include "Action/Actions/Action_Wait.h"
#include "Action/Actions/BehaviourActions.h"
#include "Action/Actions/MoveActions.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using kv2test::CrewTest;
using kv2test::HookMission;

namespace {
// Returns the object's action queue as the bytes a savegame would hold. A failed save is recorded
// as a test failure, but the bytes written so far still come back.
std::vector<uint8_t> SavedQueue(CBaseObject* o) {
    Platform::MemorySink sink;
    Platform::BinaryWriter out(sink);
    EXPECT_TRUE(o->SaveActions(out));
    return sink.Data();
}

// Empties the queue first, so whatever the object holds afterwards came from the record. The
// result is LoadActions' own, which lets callers check for a refusal as well as a success.
bool LoadQueue(CBaseObject* o, const std::vector<uint8_t>& bytes) {
    o->ClearActions();
    Platform::BinaryReader in = Platform::BinaryReader::FromMemory(bytes.data(), bytes.size());
    return o->LoadActions(in);
}

// Replaces the int32 at a byte offset from the end of a record.
std::vector<uint8_t> WithIntFromEnd(std::vector<uint8_t> bytes, size_t fromEnd, int32_t value) {
    // The vector is taken by value, so the caller's record stays intact for the next case. fromEnd
    // counts to the first byte of the int: 4 is the last int, 20 the fifth from the end. It must
    // lie between 4 and the record's size.
    std::memcpy(bytes.data() + bytes.size() - fromEnd, &value, 4);
    return bytes;
}
} // namespace

// Both cases start at direction 0 of 16. Direction 8 is exactly half way round, and the tie is
// settled by counting up. Direction 9 is nine steps up but seven down, so the turn wraps from 0 to
// 15 and goes down. Action 1 turns to a point and action 2 to an object, with the same steps.
TEST_F(CrewTest, TurnsTakeTheShorterWayOneDirectionATick) {
    struct Case {
        int32_t wanted;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {9, {15, 14, 13, 12, 11, 10, 9}},
    };
    for (const Case& c : cases) {
        for (int number : {1, 2}) {
            SCOPED_TRACE(std::to_string(number) + " to " + std::to_string(c.wanted));
            CPerson* p = Unit("Firefighter", 1000, 1000);
            p->m_cActDir = 0;
            // The target is put 200 units along the wanted direction, so the action has to work
            // the direction back out of two positions.
            const SDirectionRow& row = g_DirectionTable[c.wanted];
            const float tx = 1000 + 200 * row.fDirX, ty = 1000 + 200 * row.fDirY;
            CPerson* target = Unit("Civil - Man1", tx, ty, kRoleCivilian);
            if (number == 1)
                p->AddAction(0, 1, ActionArgs().Int(static_cast<int32_t>(tx)).Int(static_cast<int32_t>(ty)));
            else
                p->AddAction(0, 2, ActionArgs().Handle(target->m_ppHandle));
            std::vector<int> seen;
            // The limit of 12 is above the longest turn of 8, so a turn that runs on shows up as
            // extra entries and not as an endless loop. Because the lists match exactly, the
            // action must also leave the queue on the tick of its last step.
            for (int i = 0; i < 12 && p->GetActionCount() > 0; ++i) {
                p->ProcessActions();
                seen.push_back(p->m_cActDir);
            }
            EXPECT_EQ(seen, c.steps);
            world->DeletePerson(target->m_ppHandle, false);
            world->DeletePerson(p->m_ppHandle, false);
        }
    }
    // An object exactly north of the owner (same x) is at direction 0.
    CPerson* p = Unit("Firefighter", 1000, 1000);
    // From 2 to 0 takes two ticks, 1 and then 0, which is why the queue has to be empty after the
    // second call.
    p->m_cActDir = 2;
    CPerson* north = Unit("Civil - Man1", 1000, 800, kRoleCivilian);
    p->AddAction(0, 2, ActionArgs().Handle(north->m_ppHandle));
    p->ProcessActions();
    p->ProcessActions();
    EXPECT_EQ(p->m_cActDir, 0);
    EXPECT_EQ(p->GetActionCount(), 0);
    // A vanished target ends the turn at once.
    p->AddAction(0, 2, ActionArgs().Handle(north->m_ppHandle));
    // The target goes after the order was queued, so it is the tick, not AddAction, that meets the
    // dead handle.
    world->DeletePerson(north->m_ppHandle, false);
    p->ProcessActions();
    EXPECT_EQ(p->GetActionCount(), 0);
    EXPECT_EQ(p->m_cActDir, 0);
}

// The order's arguments are an angle in degrees, 0 being up the screen, and a push slot. At speed
// 12 the runner's next point is about (1000, 988), two units short of the civilian at y 986, so
// the push on the civilian points further up, to negative y.
TEST_F(CrewTest, AFleeingPersonPushesACivilianAsideAndRunsOn) {
    CPerson* runner = Unit("Civil - Man1", 1000, 1000, kRoleCivilian);
    runner->m_fCurSpeed = 12.0f;
    CPerson* civil = Unit("Civil - Woman1", 1000, 986, kRoleCivilian);
    ASSERT_TRUE(runner->AddAction(0, 3, ActionArgs().Int(0).Int(1)));
    runner->ProcessActions();
    // The push lands in the civilian's slot 5. The two checks accept one or several pushes of 1000
    // in the tick, but no other weight mixed in.
    EXPECT_GE(civil->m_aEscape[5].weight, 1000);
    EXPECT_EQ(civil->m_aEscape[5].weight % 1000, 0);
    EXPECT_LT(civil->m_aEscape[5].y, 0.0f) << "pushed away from the runner's next point";
    EXPECT_GT(DistanceXY(runner->m_fPosX, runner->m_fPosY, 1000, 1000), 1.0f) << "it ran on the same tick";
    EXPECT_NE(runner->m_cActDir, 0);
    EXPECT_EQ(runner->GetActionNumber(), 3);

    // A slot outside 0 to 5 ends the flight without a step.
    CPerson* other = Unit("Civil - Man1", 2000, 2000, kRoleCivilian);
    other->m_fCurSpeed = 2.0f;
    // AddAction accepts slot 6; the range is checked when the action runs. A saved record with the
    // same value is refused while it is being read.
    ASSERT_TRUE(other->AddAction(0, 3, ActionArgs().Int(90).Int(6)));
    other->ProcessActions();
    EXPECT_EQ(other->GetActionCount(), 0);
    EXPECT_EQ(other->m_fPosX, 2000.0f);
}

// The grace depends on the type: 20 ticks for the civilian, 100 for the shark. A tick without a
// push uses up one, and the first tick already counts, so the number of calls equals the grace
// exactly.
TEST_F(CrewTest, FlightLastsItsGraceWithoutPushes) {
    for (auto [type, grace] : {std::pair<const char*, int>{"Civil - Man1", 20}, {"Animal - Shark", 100}}) {
        SCOPED_TRACE(type);
        CPerson* p = Unit(type, 1500, 1500, kRoleCivilian);
        p->m_fCurSpeed = 1.0f;
        ASSERT_TRUE(p->AddAction(0, 3, ActionArgs().Int(180).Int(5)));
        int calls = 0;
        while (p->GetActionCount() > 0 && calls < 500) {
            p->ProcessActions();
            ++calls;
        }
        EXPECT_EQ(calls, grace);
        EXPECT_GT(p->m_fPosY, 1501.0f) << "it ran down the screen";
        world->DeletePerson(p->m_ppHandle, false);
    }
    // A push renews the grace.
    CPerson* p = Unit("Civil - Man1", 500, 500, kRoleCivilian);
    p->m_fCurSpeed = 1.0f;
    ASSERT_TRUE(p->AddAction(0, 3, ActionArgs().Int(180).Int(5)));
    // Fifteen quiet ticks leave 5 of the 20. The push then goes into slot 5, the slot named in the
    // order, and the next tick sets the grace back to the full 20 instead of adding to what was
    // left.
    for (int i = 0; i < 15; ++i)
        p->ProcessActions();
    p->AddPushVector(5, 500, 400, 10);
    p->ProcessActions();
    EXPECT_EQ(static_cast<CAction_Flee*>(p->GetFrontAction())->m_iGrace, 20);
}

// Action 43 takes a target, a range and a time in milliseconds. A range of -1 means any distance
// and a time of -1 means for ever. A hostile target gets action 61, the others action 4.
TEST_F(CrewTest, StopOrdersFreezeHostilesAndMakeOthersWait) {
    HookMission& m = StartHookMission();
    std::vector<CBaseObject**> done;
    m.onWaitDone = [&](CBaseObject** unit) { done.push_back(unit); };
    CPerson* police = Unit("Policeman", 1000, 1000);
    CPerson* hostile = Unit("Mafioso", 1100, 1000, kRoleHostile);
    CPerson* civil = Unit("Civil - Man1", 1000, 1100, kRoleCivilian);
    CPerson* far = Unit("Civil - Man1", 3000, 3000, kRoleCivilian);
    // Action 34 gives the targets something to do, so one that was not stopped can be recognised
    // by 34 still being at the front.
    for (CPerson* t : {hostile, civil, far})
        t->AddAction(0, 34);

    // The hostile is 100 units away, inside the range of 200. The far civilian is about 2828 units
    // away, outside it. Mode 4 appends, so the three orders run one after another, one a tick.
    police->AddAction(4, 43, ActionArgs().Handle(hostile->m_ppHandle).Int(200).Int(5000));
    police->AddAction(4, 43, ActionArgs().Handle(civil->m_ppHandle).Int(-1).Int(5000));
    police->AddAction(4, 43, ActionArgs().Handle(far->m_ppHandle).Int(200).Int(5000));
    police->ProcessActions();
    police->ProcessActions();
    police->ProcessActions();
    EXPECT_EQ(police->GetActionCount(), 0);
    ASSERT_EQ(hostile->GetActionNumber(), 61);
    // 5000 ms at 50 ms a tick makes 100. The target has not been ticked since the order, so the
    // count is still whole.
    EXPECT_EQ(static_cast<CAction_Freeze*>(hostile->GetFrontAction())->m_iTicks, 100);
    ASSERT_EQ(civil->GetActionNumber(), 4);
    EXPECT_EQ(static_cast<CAction_Wait*>(civil->GetFrontAction())->m_iTicks, 100);
    EXPECT_EQ(far->GetActionNumber(), 34) << "out of range: nothing";
    int ticks = 0;
    while (civil->GetActionCount() > 0 && ticks < 200) {
        civil->ProcessActions();
        ++ticks;
    }
    // One tick starts the wait and 100 count it down.
    EXPECT_EQ(ticks, 101);
    EXPECT_EQ(done, std::vector<CBaseObject**>{civil->m_ppHandle});
    for (int i = 0; i < 200 && hostile->GetActionCount() > 0; ++i)
        hostile->ProcessActions();
    EXPECT_EQ(hostile->GetActionCount(), 0);
    EXPECT_EQ(done.size(), 1u) << "a freeze tells nobody";

    // For ever: the target idles.
    police->AddAction(0, 43, ActionArgs().Handle(far->m_ppHandle).Int(-1).Int(-1));
    police->ProcessActions();
    EXPECT_EQ(far->GetActionNumber(), 0);

    // A stop order on itself replaces its own queue and ends safely.
    police->AddAction(0, 43, ActionArgs().Handle(police->m_ppHandle).Int(-1).Int(5000));
    // This action stands behind the stop order to show that the whole queue is replaced: after the
    // tick the wait is alone.
    police->AddAction(4, 34);
    police->ProcessActions();
    ASSERT_EQ(police->GetActionCount(), 1);
    EXPECT_EQ(police->GetActionNumber(), 4);
    EXPECT_EQ(static_cast<CAction_Wait*>(police->GetFrontAction())->m_iTicks, 100);
}

// The hook runs from inside the wait that is just ending and changes the queue that holds it. In
// both modes the new wait must be left alone in the queue, with the finished wait and the 34
// behind it gone.
TEST_F(CrewTest, WaitDoneHooksThatQueueReplaceOrKeepTheWait) {
    for (int32_t mode : {0, 5}) {
        SCOPED_TRACE(mode);
        HookMission& m = StartHookMission();
        CPerson* p = Unit("Firefighter", 1000, 1000);
        int calls = 0;
        m.onWaitDone = [&](CBaseObject** unit) {
            // Only the first call queues a wait. The second wait reports its end too, and without
            // this condition it would queue another one for ever.
            if (++calls == 1)
                (*unit)->AddAction(mode, 4, ActionArgs().Int(500));
        };
        // 100 ms are two ticks, so with the start the wait ends on the third call below.
        p->AddAction(0, 4, ActionArgs().Int(100));
        p->AddAction(4, 34);
        p->ProcessActions(); // Start
        p->ProcessActions();
        p->ProcessActions(); // done: the hook queues
        ASSERT_EQ(p->GetActionCount(), 1);
        ASSERT_EQ(p->GetActionNumber(), 4);
        EXPECT_EQ(static_cast<CAction_Wait*>(p->GetFrontAction())->m_iTicks, 10);
        // The new wait has not begun: the tick that ended the old one must neither start it nor
        // take one of its 10 ticks.
        EXPECT_EQ(p->GetFrontAction()->m_bStartPending, 1);
        int ticks = 0;
        while (p->GetActionCount() > 0 && ticks < 50) {
            p->ProcessActions();
            ++ticks;
        }
        // One start tick plus 10 for the 500 ms. The second hook call comes from this wait.
        EXPECT_EQ(ticks, 11);
        EXPECT_EQ(calls, 2);
    }
}

// Action 44 takes a target, a count and that many sides. No side adds nothing, one side adds a
// move and a turn, and several sides add a single action that picks among their points.
TEST_F(CrewTest, GoToSideQueuesAMoveOrTheNearestOfSeveralSides) {
    CPerson* p = Unit("Firefighter", 1000, 1000);
    CCar* car = Make(Type("F101"), 2, 1300, 1000);
    struct Case {
        std::vector<int32_t> headings;
        std::vector<int32_t> queue;
    };
    const Case cases[] = {
        {{}, {34}},
        {{4}, {34, kActGo, kActTurn}},
        {{2, 6, 10}, {34, kActGoNearest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headings.size());
        ActionArgs args;
        args.Handle(car->m_ppHandle).Int(static_cast<int32_t>(c.headings.size()));
        for (int32_t h : c.headings)
            args.Int(h);
        p->AddAction(0, 44, args);
        p->AddAction(4, 34);
        p->ProcessActions();
        std::vector<int32_t> queue;
        for (int32_t i = 0; i < p->GetActionCount(); ++i)
            queue.push_back(p->GetAction(i)->m_iNumber);
        // The queue holds what comes after the order; the moves run once it is done.
        std::vector<int32_t> expected = c.queue;
        // The table lists 34 first, but the moves are put in front of it. Moving the first entry
        // to the end turns {34, go, turn} into {go, turn, 34}.
        std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        EXPECT_EQ(queue, expected);
        if (c.headings.size() == 1) {
            // The person stands at side 4 and must look back at the car, which is the opposite
            // direction: 4 + 8 = 12.
            EXPECT_EQ(static_cast<CMoveAction*>(p->GetAction(1))->m_iHeading, 12) << "facing the target";
            int32_t x = 0, y = 0;
            p->GetPointBesideObject(car->m_ppHandle, 4, &x, &y);
            EXPECT_EQ(static_cast<CMoveAction*>(p->GetAction(0))->m_dX, x);
        }
        if (c.headings.size() == 3) {
            const auto* nearest = static_cast<CAction_GoNearest*>(p->GetAction(0));
            ASSERT_EQ(nearest->m_iCount, 3);
            // The stored headings face the target as well: side 2 gives 10, and side 10 gives 18,
            // which wraps to 2.
            EXPECT_EQ(nearest->m_pPoints[0].iHeading, 10);
            EXPECT_EQ(nearest->m_pPoints[2].iHeading, 2);
        }
    }
}

TEST_F(CrewTest, FleeAndGoToSideSurviveASavegameAndRefuseBadCounts) {
    // The flight saved halfway ends where the unsaved one ends.
    auto flee = [&](bool save) {
        // Both runs need an empty spot at the same place, or a person left from the first could
        // push the second and change its flight.
        world->DeleteAllPersons();
        CPerson* p = Unit("Civil - Man1", 1500, 1500, kRoleCivilian);
        p->m_fCurSpeed = 1.0f;
        p->AddAction(0, 3, ActionArgs().Int(90).Int(5));
        for (int i = 0; i < 10; ++i)
            p->ProcessActions();
        // The queue is read back into the same person, whose position and speed stay as they are,
        // so what is tested is the state of the action itself. Of the 20 ticks of grace, 10 are
        // left at this point.
        if (save) {
            EXPECT_TRUE(LoadQueue(p, SavedQueue(p)));
        }
        int n = 0;
        while (p->GetActionCount() > 0 && n++ < 100)
            p->ProcessActions();
        return std::make_pair(p->m_fPosX, n);
    };
    EXPECT_EQ(flee(true), flee(false));

    CPerson* p = Unit("Civil - Man1", 1500, 1500, kRoleCivilian);
    p->AddAction(0, 3, ActionArgs().Int(90).Int(5));
    std::vector<uint8_t> bytes = SavedQueue(p);
    // The push slot is the last int of the record. Patching it to 0 afterwards shows that the
    // value is refused, not the patched record as such.
    EXPECT_FALSE(LoadQueue(p, WithIntFromEnd(bytes, 4, 6))) << "push slot 6";
    EXPECT_TRUE(LoadQueue(p, WithIntFromEnd(bytes, 4, 0)));

    CCar* car = Make(Type("F101"), 2, 1300, 1000);
    p->AddAction(0, 44, ActionArgs().Handle(car->m_ppHandle).Int(2).Int(4).Int(12));
    bytes = SavedQueue(p);
    // The count of sides lies 20 bytes from the end, with 16 bytes after it even though just two
    // sides were given.
    EXPECT_FALSE(LoadQueue(p, WithIntFromEnd(bytes, 20, 5))) << "five sides";
    // The untouched record must still load after the refusal, and the order read from it must run
    // as a fresh one would.
    ASSERT_TRUE(LoadQueue(p, bytes));
    p->ProcessActions();
    EXPECT_EQ(p->GetActionNumber(), kActGoNearest);
    EXPECT_EQ(static_cast<CAction_GoNearest*>(p->GetFrontAction())->m_iCount, 2);
}
