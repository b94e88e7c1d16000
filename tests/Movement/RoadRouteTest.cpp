#include "Movement/RoadRoute.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/MoverFixture.h"
#include "Movement/PathListNode.h"
#include "World/GlobalEdge.h"

#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

class RoadRouting : public ::testing::Test {
protected:
    void SetUp() override { g_pCLHolder = &store; }
    void TearDown() override { g_pCLHolder = nullptr; }

    void Streets(std::vector<std::vector<SPoint16>> streets, int32_t value) {
        CEnvironment& world = W.scope.world;
        for (auto& points : streets) {
            auto* e = new CGlobalEdge;
            e->m_piValues.assign(points.size(), value);
            e->m_Points = std::move(points);
            world.m_GlobalEdges.push_back(e);
        }
        world.BuildRoadGraph();
    }
    static bool Go(TestMover* m, float x, float y) {
        return QueueGoAction(m, 4, x, y, -1, 0, 0, 0.0, 0.0, SMoveTarget{});
    }
    // Ticks until the queue is empty; every position the car passes is kept.
    bool RunToEnd(TestMover* m, int maxTicks) {
        for (int t = 0; t < maxTicks && m->GetActionCount() > 0; ++t) {
            W.Tick();
            trail.push_back({m->m_fPosX, m->m_fPosY});
        }
        return m->GetActionCount() == 0;
    }
    bool Passed(float x, float y, float within) const {
        for (const auto& p : trail)
            if (DistanceXY(p.first, p.second, x, y) <= within)
                return true;
        return false;
    }

    CCLHolder store;
    MoverType carType{"Car", 20, 8, 4.0f, 12};
    MoverWorld W;
    std::vector<std::pair<float, float>> trail;
};

TEST_F(RoadRouting, ACarDrivesAlongTheStreetsOnTheRightToItsTarget) {
    // Two crossing streets; the car stands beside the west end of the east-west one
    // and its target beside the south end of the north-south one.
    Streets({{{100, 1000}, {1900, 1000}}, {{1000, 200}, {1000, 1800}}}, 20);
    ASSERT_EQ(W.scope.world.m_iRoadNodeCount, 5);
    TestMover* car = W.Add(kKindCar, &carType, 150, 1040, 4);
    ASSERT_TRUE(Go(car, 1040, 1750));
    W.Tick(); // the path move starts: the moving bit, then again
    W.Tick(); // the road route is planned at once on so small a graph
    ASSERT_NE(car->m_pRoute, nullptr);
    const CPathListNode* lead = car->m_pRoute->m_pDriveList;
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->m_iIndex, -1);
    // Entry on the street, the crossing, exit on the street: each on the right-hand side.
    std::vector<int32_t> indices;
    std::vector<std::pair<float, float>> points;
    for (const CPathListNode* n = lead->m_pNext; n; n = n->m_pNext) {
        indices.push_back(n->m_iIndex);
        points.push_back({n->m_fX, n->m_fY});
    }
    ASSERT_EQ(indices.size(), 3u);
    EXPECT_EQ(indices[1], 4) << "the crossing node";
    EXPECT_EQ(points[0].second, 1020.0f) << "eastbound keeps south of the axis";
    EXPECT_EQ(points[1], (std::pair<float, float>{980.0f, 1020.0f})) << "the right turn's corner";
    EXPECT_EQ(points[2].first, 980.0f) << "southbound keeps west of the axis";
    EXPECT_NEAR(points[2].second, 1750.0f, 1.0f);
    EXPECT_EQ(car->m_cMoveFlags & kMoveRouting, 0);
    // The first leg: a path move to the entry point, the route's own move behind it.
    const auto* leg = static_cast<const CMoveAction*>(car->GetFrontAction());
    ASSERT_EQ(leg->m_iNumber, kActGo);
    EXPECT_EQ(leg->m_iFlags, MoveChained | MoveStraightLine | MoveMachineMade);
    EXPECT_EQ(leg->m_dX, points[0].first);
    EXPECT_EQ(leg->m_dY, points[0].second);

    ASSERT_TRUE(RunToEnd(car, 3000));
    EXPECT_EQ(car->m_fPosX, 1040.0f);
    EXPECT_EQ(car->m_fPosY, 1750.0f);
    EXPECT_TRUE(Passed(980.0f, 1020.0f, 6.0f)) << "it drove round the corner of the streets";
    EXPECT_EQ(car->m_pRoute, nullptr);
}

TEST_F(RoadRouting, ADetourThatCostsMoreOffRoadThanTheStraightWayFallsBackToThePathSearch) {
    // A U of streets far to both sides: the route is taken only when reaching the
    // streets and coming back off them is not longer than the way straight across.
    struct Case {
        float carX, targetX;
        bool routed;
    } cases[] = {{650, 1350, false}, {400, 1600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carX);
        for (CGlobalEdge* e : W.scope.world.m_GlobalEdges)
            delete e;
        W.scope.world.m_GlobalEdges.clear();
        Streets({{{100, 1600}, {100, 200}, {1900, 200}, {1900, 1600}}}, 20);
        trail.clear();
        TestMover* car = W.Add(kKindCar, &carType, c.carX, 1500, 4);
        ASSERT_TRUE(Go(car, c.targetX, 1500));
        W.Tick();
        W.Tick();
        EXPECT_EQ(car->m_pRoute != nullptr, c.routed);
        EXPECT_EQ(car->m_cMoveFlags & kMoveRouting, 0);
        if (c.routed) {
            car->ClearActions();
            continue;
        }
        ASSERT_TRUE(RunToEnd(car, 1000));
        EXPECT_EQ(car->m_fPosX, c.targetX);
        EXPECT_EQ(car->m_fPosY, 1500.0f);
        for (const auto& p : trail)
            ASSERT_NEAR(p.second, 1500.0f, 30.0f) << "straight across, never up to the streets";
    }
}

TEST_F(RoadRouting, ATargetOnTheRoadEndsTheRouteThereAndTheEntryChangesOnlyTheCarsGraph) {
    Streets({{{100, 1000}, {1900, 1000}}, {{1000, 200}, {1000, 1800}}}, 20);
    TestMover* car = W.Add(kKindCar, &carType, 150, 1040, 4);
    // The target is the drive point on the southbound side: no final leg.
    ASSERT_TRUE(Go(car, 980, 1700));
    W.Tick();
    W.Tick();
    ASSERT_NE(car->m_pRoute, nullptr);
    ASSERT_NE(car->m_pRoute->m_pSavedMove, nullptr);
    EXPECT_TRUE(car->m_pRoute->m_pSavedMove->iFlags & MovePlanned);
    const CPathListNode* last = car->m_pRoute->m_pDriveList;
    while (last->m_pNext)
        last = last->m_pNext;
    EXPECT_EQ(last->m_iFlag, 1);
    // The car's copy of the graph holds the entry node between the street's ends; the
    // world's graph still links them directly.
    SRouteNode copy;
    ASSERT_TRUE(GetRouteNode(*car->m_pRoute, W.scope.world, 0, copy));
    const SRoadNode& world = W.scope.world.m_RoadNodes[0];
    EXPECT_NE(std::find(std::begin(world.aiNeighbours), std::end(world.aiNeighbours), 4), std::end(world.aiNeighbours));
    EXPECT_EQ(std::find(std::begin(copy.aiNeighbours), std::end(copy.aiNeighbours), 4), std::end(copy.aiNeighbours));
    ASSERT_TRUE(RunToEnd(car, 3000));
    EXPECT_NEAR(car->m_fPosX, 980.0f, 0.5f);
    EXPECT_NEAR(car->m_fPosY, 1700.0f, 0.5f);
}

TEST_F(RoadRouting, ABlockedLegDropsItsLinkForThisCarOnlyAndPlansAgain) {
    Streets({{{100, 1000}, {1900, 1000}}, {{1000, 200}, {1000, 1800}}}, 20);
    TestMover* car = W.Add(kKindCar, &carType, 150, 1040, 4);
    ASSERT_TRUE(Go(car, 1040, 1750));
    W.Tick();
    W.Tick();
    ASSERT_NE(car->m_pRoute, nullptr);
    const int32_t entry = car->m_pRoute->m_pDriveList->m_pNext->m_iIndex;
    // Before the first road point the first real link (entry to crossing) is the one.
    ASSERT_TRUE(car->FollowRouteLeg(car->m_fPosX, car->m_fPosY));
    SRouteNode copy;
    ASSERT_TRUE(GetRouteNode(*car->m_pRoute, W.scope.world, 4, copy));
    EXPECT_EQ(std::find(std::begin(copy.aiNeighbours), std::end(copy.aiNeighbours), entry),
              std::end(copy.aiNeighbours));
    EXPECT_EQ(car->m_pRoute->m_pDriveList, nullptr);
    const auto* saved = static_cast<const CMoveAction*>(car->GetFrontAction());
    ASSERT_EQ(saved->m_iNumber, kActGo);
    EXPECT_EQ(saved->m_dX, 1040.0);
    EXPECT_EQ(saved->m_iFlags, MoveMachineMade);
    EXPECT_EQ(car->GetActionCount(), 1) << "the legs went";
    // Another car still drives that street; this one can reach no road route now and
    // takes the path search.
    TestMover* other = W.Add(kKindCar, &carType, 150, 960, 4);
    ASSERT_TRUE(Go(other, 1040, 1750));
    W.Tick();
    W.Tick();
    EXPECT_NE(other->m_pRoute, nullptr);
    for (int t = 0; t < 20 && car->m_pRoute; ++t)
        W.Tick();
    EXPECT_EQ(car->m_pRoute, nullptr);
    EXPECT_GT(car->GetActionCount(), 0);
}

} // namespace
