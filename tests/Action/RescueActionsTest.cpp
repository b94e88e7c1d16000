// Shears, mission items, the chainsaw, the axe, switches and logs, ticked as the world does.
#include "Action/RescueFixture.h"

#include "Action/Actions/RescueActions.h"

#include <gtest/gtest.h>

using kv2test::RescueTest;

namespace {
// The wreck stands ready at (1000, 1000) for the tests of shears, items and switches; the tree,
// house and log tests place their own things elsewhere.
class TechTest : public RescueTest {
protected:
    void SetUp() override {
        RescueTest::SetUp();
        Worker("Firefighter");
        Worker("FirefighterWithLog");
        Worker("Firefighter2", true);
        wreck = MakeObject(Object("wreck", "misc"), 1000, 1000);
    }
    // A firefighter at a stand point 40 left of the wreck, facing 4.
    CPerson* AtWreck(float dx = 0, int8_t dir = 4) { return Person(Worker("Firefighter"), 960 + dx, 1000, dir); }
    // Shears (or an item) on the wreck with one stand point (960, 1000) heading 4.
    ActionArgs WreckOrder(int32_t ms) const {
        return ActionArgs().Handle(wreck->m_ppHandle).Int(ms).Int(1).Int(960).Int(1000).Int(4);
    }
    CObject* wreck = nullptr;
};
} // namespace

// An update stands for 50 ms: 3000 / 50 = 60. The shears count the first one in the tick of their
// start, while the item spends that tick on the start alone and so needs 61. One tick without a
// hook call is a refusal, which AddAction doesn't report: it takes the order, and the stand point
// is checked when the action runs.
TEST_F(TechTest, CuttingAWreckCountsItsUpdatesAndTellsTheMissionOnce) {
    struct Case {
        const char* name;
        int32_t number;
        int32_t ms;
        float dx;
        int ticks;     // until the queue is empty
        int hookCalls; // of the class's hook
    };
    const Case cases[] = {
        {"shears of 3000 ms: 60 updates, the first run by the start", kActUseShears, 3000, 0, 60, 1},
        {"shears without a duration end in the start", kActUseShears, -1, 0, 1, 1},
        {"4 off the stand point still works", kActUseShears, -1, 4.9f, 1, 1},
        {"5 off the stand point ends at once", kActUseShears, 3000, 5, 1, 0},
        {"an item of 3000 ms: a start of its own, then 60 updates", kActUseItem, 3000, 0, 61, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mission->calls.clear();
        // dx moves the firefighter off the stand point at 960: 964.9 is still near enough, 965
        // isn't.
        CPerson* f = AtWreck(c.dx);
        ASSERT_TRUE(f->AddAction(0, c.number, WreckOrder(c.ms)));
        EXPECT_EQ(StepUntilIdle(f), c.ticks);
        EXPECT_EQ(Calls(c.number == kActUseShears ? "OnBreakOpen" : "OnAction64"), c.hookCalls);
        EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pStand) << "back to STAY";
        // Clearing calls leaves lastUnit and lastTarget from the case before, so they mean
        // something only when the hook ran.
        if (c.hookCalls) {
            EXPECT_EQ(mission->lastUnit, f->m_ppHandle);
            EXPECT_EQ(mission->lastTarget, wreck->m_ppHandle);
        }
        m_pWorld->DeletePerson(f->m_ppHandle, false);
    }
}

// A shift of the wreck by a single unit ends the work on the next step, without telling the
// mission; the animation still goes back to standing.
TEST_F(TechTest, TheWorkStopsWhenTheWreckMovesOrNoMissionRuns) {
    CPerson* f = AtWreck();
    ASSERT_TRUE(f->AddAction(0, kActUseShears, WreckOrder(3000)));
    Step(5);
    EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pUse);
    wreck->SetPosition(1001, 1000, false, 0);
    Step();
    EXPECT_EQ(f->GetActionCount(), 0);
    EXPECT_EQ(Calls("OnBreakOpen"), 0);
    EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pStand);

    // Without a mission the shears finish and call nobody.
    wreck->SetPosition(1000, 1000, false, 0);
    g_pCurrentMission = nullptr;
    ASSERT_TRUE(f->AddAction(0, kActUseShears, WreckOrder(-1)));
    EXPECT_EQ(StepUntilIdle(f), 1);
}

// The surplus is cut, not refused: of the points 900 to 905 the first four stay in order, so index
// 3 holds 903.
TEST_F(TechTest, AtMostFourStandPointsAreKeptAndASavedCountAboveIsRefused) {
    CPerson* f = AtWreck();
    ActionArgs six = ActionArgs().Handle(wreck->m_ppHandle).Int(3000).Int(6);
    for (int i = 0; i < 6; ++i)
        six.Int(900 + i).Int(1000).Int(4);
    ASSERT_TRUE(f->AddAction(0, kActUseShears, six));
    auto* shears = dynamic_cast<CAction_UseShears*>(f->GetFrontAction());
    ASSERT_NE(shears, nullptr);
    EXPECT_EQ(shears->m_Points.Count(), 4);
    EXPECT_EQ(shears->m_Points[3].x, 903);

    // A record whose count says 5 fails the loader.
    Platform::MemorySink sink;
    {
        Platform::BinaryWriter out(sink);
        ASSERT_TRUE(shears->Save(out));
    }
    std::vector<uint8_t> bytes = sink.Data();
    // number, start flag, owner kind and index, movement flag, index, kind, id, remaining: then the count.
    const size_t countAt = 4 + 1 + 4 + 4 + 1 + 4 * 4;
    ASSERT_GT(bytes.size(), countAt + 4);
    // The count is stored low byte first, so this turns 4 into 5, one above the number kept, and
    // leaves its upper bytes at zero.
    bytes[countAt] = 5;
    Platform::MemorySource src(bytes);
    Platform::BinaryReader in(src);
    EXPECT_EQ(in.I32(), kActUseShears);
    CAction* loaded = CreateEmptyAction(kActUseShears, f->m_ppHandle);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->Load(in));
    // The empty action was never queued, so the test has to delete it.
    delete loaded;
}

// The sizes pick the log: with a stone 20 beside, log02 at 30 is blocked and log06 at 5 still
// fits. A stone at the place itself blocks both, and then the smaller one is moved. That case uses
// 0.5, because a blockDx of 0 means no stone.
TEST_F(TechTest, ATreeLeavesItsLogWhereItFitsOrTheSmallerLogOrAFreeSpot) {
    FlatObject("LogSmut01", "misc");
    FlatObject("log02", "misc", 30);
    FlatObject("log06", "misc", 5);
    CObjectType* tree = Object("Birch", "Trees");
    struct Case {
        const char* name;
        bool isTree;
        float blockDx; // a stone this far right of the tree (0: none)
        const char* log;
        bool moved;
    };
    const Case cases[] = {
        {"a log that fits stays at the tree's place", true, 0, "log02", false},
        {"a stone beside: the smaller log", true, 20, "log06", false},
        {"a stone on the place: the smaller log moves to a free spot", true, 0.5f, "log06", true},
        {"a thing that is no tree leaves only the smut", false, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* t = MakeObject(c.isTree ? tree : Object("hedge", "misc"), 2000, 2000);
        CObject* stone = c.blockDx != 0 ? Stone(2000 + c.blockDx, 2000) : nullptr;
        CPerson* f = Person(Worker("Firefighter"), 1960, 2000, 4);
        // The saw's order has no count: four stand points follow the duration, three numbers each,
        // with the unused ones zero. Here 500 ms make 500 / 50 = 10 updates.
        ASSERT_TRUE(f->AddAction(0, kActCutTree,
                                 ActionArgs()
                                     .Handle(t->m_ppHandle)
                                     .Int(500)
                                     .Int(1960)
                                     .Int(2000)
                                     .Int(4)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)
                                     .Int(0)));
        EXPECT_EQ(StepUntilIdle(f), 10);
        EXPECT_EQ(CountObjects("hedge") + CountObjects("Birch"), 0) << "the target is gone";
        EXPECT_EQ(CountObjects("LogSmut01"), 1);
        CObject* log = c.log ? FindObject(c.log) : nullptr;
        // Letter case counts in the match, so "log" finds log02 and log06 but not LogSmut01, which
        // lies there in each case.
        EXPECT_EQ(CountObjects("log"), c.log ? 1 : 0);
        if (c.log) {
            ASSERT_NE(log, nullptr);
            EXPECT_EQ(log->m_fPosX != 2000.0f || log->m_fPosY != 2000.0f, c.moved);
            EXPECT_EQ(log->GetOverlappingObject(), nullptr);
        }
        // The inner loop deletes until no such object is found, so the counts of the next case
        // start from zero.
        for (const char* name : {"LogSmut01", "log02", "log06"})
            while (CObject* o = FindObject(name))
                m_pWorld->DeleteObject(o->m_ppHandle);
        if (stone)
            m_pWorld->DeleteObject(stone->m_ppHandle);
        m_pWorld->DeletePerson(f->m_ppHandle, false);
    }
}

// 1000 ms are 20 updates; five run before the save, so 15 have to be left afterwards. The used
// stand point is the second one, which shows that a zero first slot neither stops the saw nor
// shifts the others when loaded.
TEST_F(TechTest, ASawSavedMidwayFellsTheTreeAfterLoading) {
    FlatObject("LogSmut01", "misc");
    FlatObject("log02", "misc", 30);
    CObject* t = MakeObject(Object("Birch", "Trees"), 2000, 2000);
    CPerson* f = Person(Worker("Firefighter"), 1960, 2000, 4);
    ASSERT_TRUE(f->AddAction(0, kActCutTree,
                             ActionArgs()
                                 .Handle(t->m_ppHandle)
                                 .Int(1000)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(1960)
                                 .Int(2000)
                                 .Int(4)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)));
    Step(5);
    ASSERT_TRUE(Reload(f));
    auto* saw = dynamic_cast<CAction_CutTree*>(f->GetFrontAction());
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(saw->m_bSoundOn, 1) << "the saw runs on";
    EXPECT_EQ(saw->m_iRemaining, 15);
    EXPECT_EQ(saw->m_Points[1].x, 1960);
    EXPECT_EQ(StepUntilIdle(f), 15);
    EXPECT_EQ(CountObjects("log02"), 1);
}

// The locked house takes one step to start and then 1000 / 50 = 20 updates, with the reload
// falling between them. The open house ends the action in its first step and stays as it was.
TEST_F(TechTest, TheAxeOpensOnlyALockedHouse) {
    for (int32_t entry : {kHouseLocked, kHouseOpen}) {
        SCOPED_TRACE(entry);
        CHouse* house = House(3000, 3000, entry);
        CPerson* f = Person(Worker("Firefighter"), 3000, 3050, 0);
        ASSERT_TRUE(f->AddAction(0, kActBreakHouseWithAxe,
                                 ActionArgs().Handle(house->m_ppHandle).Int(3010).Int(3070).Int(0).Int(1000)));
        Step();
        if (entry == kHouseOpen) {
            EXPECT_EQ(f->GetActionCount(), 0) << "refused at once";
            EXPECT_EQ(house->m_iEntry, kHouseOpen);
            continue;
        }
        EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pUse);
        EXPECT_EQ(f->m_iPlayMode, 1) << "the blows loop";
        ASSERT_TRUE(Reload(f));
        EXPECT_EQ(StepUntilIdle(f), 20);
        EXPECT_EQ(house->m_iEntry, kHouseOpen);
        EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pStand);
    }
}

// Used and refused both end in one step, so only the hook count tells them apart. With a stand
// point the distance limit lies between 14 and 15, wider than the one for shears; without one the
// unit can be 500 away.
TEST_F(TechTest, ASwitchIsUsedFromAnyPlaceWithoutPointsAndInAnyDirectionWithHeadingMinusOne) {
    struct Case {
        const char* name;
        int32_t count;
        int32_t heading;
        float dx;
        int calls;
    };
    const Case cases[] = {
        {"no stand points: wherever the unit stands", 0, 0, 500, 1},
        {"heading -1 accepts direction 9", 1, -1, 14, 1},
        {"heading 4 refuses direction 9", 1, 4, 0, 0},
        {"15 off the point is too far", 1, -1, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mission->calls.clear();
        CPerson* f = Person(Worker("Firefighter"), 960 + c.dx, 1000, 9);
        // The point's three numbers are added only when the count is 1, so the list's length fits
        // its count.
        ActionArgs order = ActionArgs().Handle(wreck->m_ppHandle).Int(c.count);
        if (c.count)
            order.Int(960).Int(1000).Int(c.heading);
        ASSERT_TRUE(f->AddAction(0, kActUseObject, order));
        if (c.count) {
            ASSERT_TRUE(Reload(f)) << "the stand-point record";
        }
        EXPECT_EQ(StepUntilIdle(f), 1);
        EXPECT_EQ(Calls("OnObjectUsed"), c.calls);
        m_pWorld->DeletePerson(f->m_ppHandle, false);
    }
}

TEST_F(TechTest, ALogIsCarriedAndPutDownWhereTheGroundIsFree) {
    CObject* log = MakeObject(FlatObject("log02", "misc", 10), 1500, 1500);
    CPerson* f = Person(Worker("Firefighter"), 1460, 1500, 4);
    // After the log's handle and place come two stand points, one on each side: 1460 heading 4 and
    // 1540 heading 12, both facing the log at 1500.
    auto pull = [&](CObject* which) {
        return ActionArgs()
            .Handle(which->m_ppHandle)
            .Int(1500)
            .Int(1500)
            .Int(1460)
            .Int(1500)
            .Int(4)
            .Int(1540)
            .Int(1500)
            .Int(12);
    };
    ASSERT_TRUE(f->AddAction(0, kActPullAwayLog, pull(log)));
    // The first step already makes the change: the worker takes the type with the log, and the log
    // goes to layer 1, tied to its carrier. The steps after it wait for the animation.
    Step();
    EXPECT_EQ(f->m_pType->m_pName, "FirefighterWithLog");
    EXPECT_EQ(log->m_iLayer, 1);
    EXPECT_EQ(log->m_ppLink, f->m_ppHandle);
    ASSERT_TRUE(Reload(f));
    EXPECT_GT(StepUntilIdle(f), 1) << "waits for TOLOG";
    EXPECT_EQ(f->m_pActAnim, f->GetPersonType()->m_pStand);

    // Full hands take no second log.
    CObject* other = MakeObject(FlatObject("log06", "misc", 5), 1500, 1500);
    ASSERT_TRUE(f->AddAction(
        0, kActPullAwayLog,
        ActionArgs().Handle(other->m_ppHandle).Int(1500).Int(1500).Int(1460).Int(1500).Int(4).Int(0).Int(0).Int(0)));
    Step();
    EXPECT_EQ(f->GetActionCount(), 0);
    EXPECT_EQ(other->m_iLayer, 0);
    // The carried log is found by handle and id together, and is still the first one.
    EXPECT_EQ(CPerson::Resolve(f->m_hCarried, f->m_iCarriedId), log);

    // A stone on the drop place keeps the log on the firefighter.
    CObject* stone = Stone(1600, 1500);
    // A failed drop ends the action but leaves the log, its link and the worker's type as they
    // were, so the same order works once the stone is gone.
    ASSERT_TRUE(f->AddAction(0, kActPutDownLog, ActionArgs().Int(1600).Int(1500).Int(0)));
    StepUntilIdle(f);
    EXPECT_EQ(log->m_iLayer, 1);
    EXPECT_EQ(log->m_ppLink, f->m_ppHandle);
    EXPECT_EQ(f->m_pType->m_pName, "FirefighterWithLog");
    m_pWorld->DeleteObject(stone->m_ppHandle);
    ASSERT_TRUE(f->AddAction(0, kActPutDownLog, ActionArgs().Int(1600).Int(1500).Int(0)));
    StepUntilIdle(f);
    EXPECT_EQ(log->m_iLayer, 0);
    EXPECT_EQ(log->m_ppLink, nullptr);
    EXPECT_EQ(log->m_fPosX, 1600.0f);
    EXPECT_EQ(f->m_hCarried, nullptr);
    EXPECT_EQ(f->m_pType->m_pName, "Firefighter");

    // Without a log, putting down changes nothing.
    ASSERT_TRUE(f->AddAction(0, kActPutDownLog, ActionArgs().Int(1700).Int(1500).Int(0)));
    EXPECT_EQ(StepUntilIdle(f), 1);
    EXPECT_EQ(f->m_pType->m_pName, "Firefighter");

    // "Firefighter2WithLog" becomes "Firefighter2" when it puts its log down.
    Worker("Firefighter2WithLog", true);
    // The new type follows from the present one's name: WithLog is added when the log is taken and
    // dropped when it is put down.
    CPerson* f2 = Person(Worker("Firefighter2", true), 1460, 1500, 4);
    ASSERT_TRUE(f2->AddAction(0, kActPullAwayLog, pull(other)));
    StepUntilIdle(f2);
    EXPECT_EQ(f2->m_pType->m_pName, "Firefighter2WithLog");
    ASSERT_TRUE(f2->AddAction(0, kActPutDownLog, ActionArgs().Int(1400).Int(1500).Int(0)));
    StepUntilIdle(f2);
    EXPECT_EQ(f2->m_pType->m_pName, "Firefighter2");
}

// A record loads into an empty action made from its number, so both the lookup and the factory
// must know each one. The owner here is the wreck, not a person.
TEST_F(TechTest, TheFactoryBuildsEveryRescueCareAndHouseAction) {
    for (int32_t n : {19, 20, 21, 27, 28, 29, 41, 42, 45, 49, 50, 57, 58, 64, 69, 70, 74, 75, 78, 79, 82, 95}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(HasActionClass(n));
        std::unique_ptr<CAction> empty(CreateEmptyAction(n, wreck->m_ppHandle));
        EXPECT_NE(empty, nullptr);
    }
}
