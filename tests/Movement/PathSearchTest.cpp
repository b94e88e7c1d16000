/*
 * Drives movers through a small test world and checks how the path search turns a queued move into
 * legs that lead round obstacles. Most tests queue a move, tick the world until the queue is
 * empty, and then look at where the mover stands. On a free way the first tick only sets the
 * moving bit and the second runs the search, so checks of the queue come after that. Tests that
 * call FindPath directly skip those ticks and prepare the mover's flags and the tick themselves.
 * The corner store is reached through a global pointer, which is set for the length of one test.
 */
#include "Movement/PathSearch.h"
#include "Action/ActionArgs.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/MoverFixture.h"

#include <gtest/gtest.h>
#include <random>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

// The world is declared last, so it is destroyed first, while the store and the mover types its
// movers were given still exist. Keep that order when adding members.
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
    // Held by pointer so that the addresses handed to the world stay valid when the vector grows.
    std::vector<std::unique_ptr<MoverType>> types;
    std::unique_ptr<MoverWorld> world = std::make_unique<MoverWorld>();
    MoverWorld& W() { return *world; }
    // The reset comes first so that two worlds never exist at once; a plain assignment would build
    // the new one while the old one was still alive.
    void Fresh() {
        world.reset();
        world = std::make_unique<MoverWorld>();
    }

    // A parked box: an immovable obstacle of the given half sizes on screen.
    TestMover* Box(float x, float y, int halfX, int halfY) {
        // The vertical half size is doubled and the horizontal one is passed as it is: halves of
        // 12 and 80 give a type made with 160 and 12.
        types.push_back(std::make_unique<MoverType>("Box", halfY * 2, halfX, 0.0f, 10));
        return W().Add(kKindCar, types.back().get(), x, y, 0);
    }
    // Queues a forward move. The backwards case further down differs only in passing 1 for the
    // first argument after the -1.
    static bool Go(TestMover* m, float x, float y) {
        return QueueGoAction(m, 4, x, y, -1, 0, 0, 0.0, 0.0, SMoveTarget{});
    }
    // Runs ticks until the mover's queue is empty; false when it takes too long.
    // Every tick the mover must stand free of the parked boxes.
    bool RunToEnd(TestMover* m, int maxTicks, bool checkFree = true) {
        for (int t = 0; t < maxTicks; ++t) {
            // Tested before the tick, so an empty queue costs no tick; the return after the loop
            // covers a queue emptied by the very last one.
            if (m->GetActionCount() == 0)
                return true;
            W().Tick();
            if (checkFree) {
                int16_t edge;
                uint8_t kind = 0;
                // Set for the query even if the tick has just ended the move, and not taken off
                // again afterwards.
                m->m_cMoveFlags |= kMoveMoving;
                CBaseObject** h = m->QueryCollision(0x12, m->m_fPosX, m->m_fPosY, m->m_cActDir, &edge, &kind, nullptr);
                EXPECT_EQ(h, nullptr) << "tick " << t << " at " << m->m_fPosX << "," << m->m_fPosY;
                // Stops at the first overlap, so that one collision is not reported again on every
                // following tick.
                if (h)
                    return false;
            }
        }
        return m->GetActionCount() == 0;
    }
};

TEST_F(PathSearchScenarios, AFreeWayQueuesOnePathMoveAndOneAdvance) {
    TestMover* p = W().Add(kKindPerson, &personType, 100, 200, 4);
    ASSERT_TRUE(Go(p, 400, 200));
    W().Tick(); // first Start: moving bit, restart
    W().Tick(); // second Start: the search runs and queues
    ASSERT_EQ(p->GetActionCount(), 2);
    EXPECT_EQ(p->GetAction(0)->m_iNumber, kActAdvancePath);
    EXPECT_EQ(p->GetAction(1)->m_iNumber, kActGo);
    const CMoveAction* leg = static_cast<const CMoveAction*>(p->GetAction(1));
    EXPECT_EQ(leg->m_dX, 400.0);
    EXPECT_TRUE(leg->m_iFlags & MoveMachineMade);
    EXPECT_FALSE(leg->m_iFlags & MovePlanned); // the last leg is kept on a new plan
    EXPECT_FALSE(p->GetAction(0)->m_bStartPending);
    EXPECT_TRUE(RunToEnd(p, 400));
    // An unobstructed walk must end exactly on the target; the walks round obstacles are allowed
    // one unit of error.
    EXPECT_EQ(p->m_fPosX, 400.0f);
    EXPECT_EQ(p->m_fPosY, 200.0f);
}

TEST_F(PathSearchScenarios, PersonAndCarWalkAroundABoxThroughTheirQueues) {
    // The box covers x 288 to 312 and y 120 to 280, so it cuts the straight way along y 200 and
    // forces a detour.
    Box(300, 200, 12, 80);
    for (int kind : {kKindPerson, kKindCar}) {
        SCOPED_TRACE(kind);
        TestMover* m = W().Add(kind, kind == kKindCar ? &carType : &personType, 120, 200, 4);
        ASSERT_TRUE(Go(m, 480, 200));
        EXPECT_TRUE(RunToEnd(m, 3000));
        EXPECT_NEAR(m->m_fPosX, 480.0f, 1.0f);
        EXPECT_NEAR(m->m_fPosY, 200.0f, 1.0f);
        m->SetPosition(-500, -500, false, 0); // out of the way of the next one
    }
}

// A copy of one queued move by value. The first run's world is destroyed before the second run is
// made, so pointers to its actions could not be compared.
struct SLeg {
    int32_t number;
    double x, y;
    int32_t flags;
    bool operator==(const SLeg& o) const { return number == o.number && x == o.x && y == o.y && flags == o.flags; }
};

// The cast is unchecked, so call this only for a mover whose queue holds nothing but move actions.
std::vector<SLeg> QueueOf(const TestMover* m) {
    std::vector<SLeg> legs;
    for (int i = 0; i < m->GetActionCount(); ++i) {
        const CMoveAction* a = static_cast<const CMoveAction*>(m->GetAction(i));
        legs.push_back(SLeg{a->m_iNumber, a->m_dX, a->m_dY, a->m_iFlags});
    }
    return legs;
}

class RandomFields : public PathSearchScenarios {
protected:
    // Boxes of 8 to 30 by 4 to 20 placed at random, none on the start or target.
    void Place(uint32_t seed, int count, float sx, float sy, float tx, float ty) {
        // The fixed seed repeats the layout on every run with one standard library. The
        // generator's numbers are the same everywhere, but the distributions may turn them into
        // other values in another library.
        std::mt19937 rng(seed);
        // For a way from x 100 to 700 at y 400, centres fall in x 140 to 660 and y 240 to 560.
        // With half widths up to 15, no box comes nearer than 25 units in x to either end. The
        // ends must lie more than 80 apart.
        std::uniform_real_distribution<float> px(sx + 40, tx - 40), py(sy - 160, sy + 160);
        std::uniform_int_distribution<int> hw(4, 15), hh(2, 10);
        for (int i = 0; i < count; ++i)
            Box(px(rng), py(rng), hw(rng), hh(rng));
    }
};

TEST_F(RandomFields, EveryLegIsFreeAndEveryUnitArrives) {
    // Fixed layouts, each with a way through: every unit gets to its target.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Removes the boxes and the mover of the previous seed, which would otherwise stay in the
        // field.
        Fresh();
        Place(seed, 25, 100, 400, 700, 400);
        // Odd seeds walk a person and even seeds drive a car, six layouts each.
        TestMover* p = W().Add(seed % 2 ? kKindPerson : kKindCar, seed % 2 ? &personType : &carType, 100, 400, 4);
        ASSERT_TRUE(Go(p, 700, 400));
        ASSERT_TRUE(RunToEnd(p, 6000));
        EXPECT_NEAR(p->m_fPosX, 700.0f, 1.0f);
        EXPECT_NEAR(p->m_fPosY, 400.0f, 1.0f);
    }
}

TEST_F(RandomFields, TheSameScenarioGivesTheSameQueue) {
    std::vector<std::vector<SLeg>> runs;
    for (int run = 0; run < 2; ++run) {
        Fresh();
        Place(7, 40, 100, 400, 700, 400);
        TestMover* p = W().Add(kKindPerson, &personType, 100, 400, 4);
        ASSERT_TRUE(Go(p, 700, 400));
        // Stops as soon as the plan replaces the single queued move, so the queue is copied before
        // later ticks use up its legs.
        for (int t = 0; t < 60 && p->GetActionCount() < 2; ++t)
            W().Tick();
        runs.push_back(QueueOf(p));
    }
    // A free way queues exactly two actions; more than two proves that the comparison covers a
    // plan with a detour in it.
    EXPECT_GT(runs[0].size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(RandomFields, SearchersShareTheBudgetAndLiveNodesStayBounded) {
    // A dense field: each search needs more than one tick of expansions.
    Place(3, 120, 100, 400, 700, 400);
    TestMover* a = W().Add(kKindPerson, &personType, 100, 300, 4);
    TestMover* b = W().Add(kKindPerson, &personType, 100, 400, 4);
    TestMover* c = W().Add(kKindPerson, &personType, 100, 500, 4);
    for (TestMover* m : {a, b, c}) {
        ASSERT_TRUE(Go(m, 700, m->m_fPosY));
        // FindPath is called here without the ticks that would start the move, so the moving bit
        // and the step speed are set by hand.
        m->m_cMoveFlags |= kMoveMoving;
        m->m_fStepSpeed = m->m_fCurSpeed;
    }
    W().NewTick();
    EXPECT_EQ(CountSearchingUnits(), 3); // unstarted movement actions count
    for (TestMover* m : {a, b, c})
        m->FindPath();
    for (TestMover* m : {a, b, c}) {
        ASSERT_NE(m->m_pSearch, nullptr);
        // A tick's budget of 100 expansions split among three searchers gives 33 each, rounded
        // down.
        EXPECT_LE(m->m_pSearch->m_iExpansions, 33);
        EXPECT_GE(m->m_pSearch->m_iExpansions, 1);
    }
    // Every search ends, and no tree ever holds more than the limit plus one expansion.
    for (int t = 0; t < 400; ++t) {
        W().NewTick();
        bool any = false;
        for (TestMover* m : {a, b, c}) {
            if (!m->m_pSearch)
                continue;
            any = true;
            m->FindPath();
            // Asked again because FindPath may just have ended the search, which clears the
            // pointer.
            if (m->m_pSearch)
                EXPECT_LE(m->m_pSearch->m_Tree.m_iLiveNodes, kMaxLiveNodes + 7);
        }
        // Leaves the loop on the first tick in which no search was running at its start.
        if (!any)
            break;
    }
    for (TestMover* m : {a, b, c})
        EXPECT_EQ(m->m_pSearch, nullptr);
}

TEST_F(PathSearchScenarios, AnEnclosedTargetEndsTheSearchWithinTheNodeLimit) {
    // A ring of boxes around the target, and a field of boxes before it.
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of 0.3927 make one full turn, so the boxes close an ellipse 60 units to
        // each side of the target and 30 above and below it.
        const float a = static_cast<float>(i) * 0.3927f;
        Box(600 + 60 * std::cos(a), 400 + 30 * std::sin(a), 14, 8);
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> px(200, 520), py(250, 550);
    for (int i = 0; i < 60; ++i)
        Box(px(rng), py(rng), 8, 5);
    TestMover* p = W().Add(kKindPerson, &personType, 100, 400, 4);
    ASSERT_TRUE(Go(p, 600, 400));
    int maxLive = 0;
    for (int t = 0; t < 500 && p->GetActionCount() > 0; ++t) {
        W().Tick();
        if (p->m_pSearch)
            maxLive = std::max(maxLive, p->m_pSearch->m_Tree.m_iLiveNodes);
        // No search exists yet in the first ticks. After them a null pointer means that the search
        // has ended.
        if (t > 3 && !p->m_pSearch)
            break;
    }
    EXPECT_EQ(p->m_pSearch, nullptr);
    // Guards the upper bound below: a search that gave up at once would meet that limit without
    // testing it.
    EXPECT_GT(maxLive, 20);
    EXPECT_LE(maxLive, kMaxLiveNodes + 7);
    // No way in: the unit is not inside the ring.
    EXPECT_GT(DistanceXY(p->m_fPosX, p->m_fPosY, 600, 400), 40.0f);
}

} // namespace

namespace {

TEST_F(PathSearchScenarios, ClearingTheQueueEndsARunningSearch) {
    Box(300, 400, 12, 100);
    TestMover* p = W().Add(kKindPerson, &personType, 100, 400, 4);
    ASSERT_TRUE(Go(p, 700, 400));
    p->m_cMoveFlags |= kMoveMoving;
    // Set by hand, since no tick starts this move before FindPath is called.
    p->m_fStepSpeed = 2.0f;
    // A hundred searchers share the budget: one node each per tick.
    for (int i = 0; i < 99; ++i)
        W().Add(kKindPerson, &personType, 20 + static_cast<float>(i) * 8, 50, 4)->m_cMoveFlags |= kMoveSearching;
    W().NewTick();
    p->FindPath();
    ASSERT_NE(p->m_pSearch, nullptr);
    EXPECT_EQ(p->m_pSearch->m_iExpansions, 1);
    ASSERT_NE(p->m_pSearch, nullptr);
    ASSERT_TRUE(p->m_cMoveFlags & kMoveSearching);
    p->ClearActions();
    EXPECT_EQ(p->m_pSearch, nullptr);
    // Clearing the queue must take off both bits: a searching bit left behind would still count as
    // a share of the budget.
    EXPECT_FALSE(p->m_cMoveFlags & (kMoveSearching | kMoveMoving));
    EXPECT_EQ(p->m_pSearchList, nullptr);
    // The extra units only had the searching bit set and never ran a search, so their flags are
    // cleared by hand.
    for (TestMover* m : W().m_Movers)
        m->m_cMoveFlags = 0;
}

TEST_F(PathSearchScenarios, OnlyPathMovesAndGoNearestMovesArePlanned) {
    TestMover* p = W().Add(kKindPerson, &personType, 100, 400, 4);
    ASSERT_TRUE(p->AddAction(4, kActWait, ActionArgs().Int(1000)));
    W().NewTick();
    EXPECT_FALSE(p->FindPath());
    // No tick ran in between, so it was FindPath itself that took the wait off the queue.
    EXPECT_EQ(p->GetActionCount(), 0);
    // Backwards path moves are not searched either.
    ASSERT_TRUE(QueueGoAction(p, 4, 300, 400, -1, 1, 0, 0.0, 0.0, SMoveTarget{}));
    EXPECT_FALSE(p->FindPath());
    EXPECT_EQ(p->GetActionCount(), 0);
}

TEST_F(PathSearchScenarios, GoNearestReachesOneOfItsPoints) {
    Box(300, 400, 12, 200); // a wall in front of the first point
    TestMover* p = W().Add(kKindPerson, &personType, 100, 400, 4);
    // The arguments are the number of points, then x, y and an integer for each point, then one
    // closing integer.
    ASSERT_TRUE(p->AddAction(4, kActGoNearest,
                             ActionArgs()
                                 .Int(3)
                                 .Double(500)
                                 .Double(400)
                                 .Int(16)
                                 .Double(150)
                                 .Double(250)
                                 .Int(16)
                                 .Double(100)
                                 .Double(560)
                                 .Int(16)
                                 .Int(0)));
    EXPECT_TRUE(RunToEnd(p, 3000));
    // Any of the points will do. The first is 400 units away behind the wall, the others about 158
    // and 160 away on the mover's own side.
    const bool atOne = DistanceXY(p->m_fPosX, p->m_fPosY, 500, 400) < 1 ||
                       DistanceXY(p->m_fPosX, p->m_fPosY, 150, 250) < 1 ||
                       DistanceXY(p->m_fPosX, p->m_fPosY, 100, 560) < 1;
    EXPECT_TRUE(atOne) << p->m_fPosX << "," << p->m_fPosY;
}

} // namespace

namespace {

TEST_F(PathSearchScenarios, ATargetInsideAHouseMovesToAFreePoint) {
    // A local, so it is destroyed before the fixture's world on which it was built.
    kv2test::StaticObstacles obstacles(W().scope.world);
    CHouse* house = obstacles.House(400, 300, 40, 20, 0);
    TestMover* p = W().Add(kKindPerson, &personType, 100, 300, 4);
    ASSERT_TRUE(Go(p, 400, 300));
    EXPECT_TRUE(RunToEnd(p, 3000));
    // Out of the house, beside it, and no farther than the free-point walk reaches.
    int16_t edge;
    uint8_t kind = 0;
    EXPECT_EQ(p->QueryCollision(0x11, p->m_fPosX, p->m_fPosY, 0, &edge, &kind, nullptr), nullptr);
    // The target is the centre of the house, so the mover must end off it, yet within 60 units.
    EXPECT_LT(DistanceXY(p->m_fPosX, p->m_fPosY, 400, 300), 60.0f);
    EXPECT_GT(DistanceXY(p->m_fPosX, p->m_fPosY, 400, 300), 20.0f);
    EXPECT_NE(house, nullptr);
}

TEST_F(PathSearchScenarios, AroundObjectsAndScenery) {
    kv2test::StaticObstacles obstacles(W().scope.world);
    // The object's centre lies almost on the straight way to the target and the scenery's about 24
    // units beside it, so one walk meets both kinds of obstacle.
    obstacles.Object(300, 300, 15, 60, 0);
    obstacles.Scenery(450, 330, 20, 50, 0);
    for (int kind : {kKindPerson, kKindCar}) {
        SCOPED_TRACE(kind);
        TestMover* m = W().Add(kind, kind == kKindCar ? &carType : &personType, 150, 300, 4);
        ASSERT_TRUE(Go(m, 600, 310));
        EXPECT_TRUE(RunToEnd(m, 4000));
        EXPECT_NEAR(m->m_fPosX, 600.0f, 1.0f);
        EXPECT_NEAR(m->m_fPosY, 310.0f, 1.0f);
        m->SetPosition(-500, -500, false, 0);
    }
}

} // namespace
