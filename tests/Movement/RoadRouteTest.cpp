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
    // The car leaves the road at the farthest of the 11 points (its look-ahead count
    // less one, 4 units apart) back from the road point nearest the target.
    EXPECT_NEAR(points[2].second, 1750.0f - 10 * 4.0f, 1.0f);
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

// A route made by hand on a street running east along y 1020: the car's place, then
// road nodes 0 (x 300), 4 (x 1000) and 7 (x 1500); the saved move goes to (1500, 1300).
struct SHandRoute {
    struct P {
        int32_t index;
        float x, y;
    };
    static CPathListNode* List(std::initializer_list<P> points) {
        CPathListNode* head = nullptr;
        CPathListNode** tail = &head;
        for (const P& p : points) {
            *tail = new CPathListNode(p.index, p.x, p.y, 0);
            tail = &(*tail)->m_pNext;
        }
        return head;
    }
    static std::vector<int32_t> Indices(const CPathListNode* n) {
        std::vector<int32_t> out;
        for (; n; n = n->m_pNext)
            out.push_back(n->m_iIndex);
        return out;
    }
    static void Give(TestMover* car, std::initializer_list<P> drive, std::initializer_list<P> mirror, bool saved,
                     bool endsOnRoad) {
        car->FreeSearch();
        car->m_pRoute = new CRoadRoute;
        car->m_pRoute->m_pDriveList = List(drive);
        car->m_pRoute->m_pMirrorList = List(mirror);
        if (saved) {
            car->m_pRoute->m_pSavedMove = new SSavedMove;
            car->m_pRoute->m_pSavedMove->iNumber = kActGo;
            car->m_pRoute->m_pSavedMove->fX = 1500.0f;
            car->m_pRoute->m_pSavedMove->fY = 1300.0f;
            car->m_pRoute->m_pSavedMove->iFlags = endsOnRoad ? MovePlanned : 0;
        }
    }
};
constexpr SHandRoute::P kLead{-1, 100, 1020}, kN0{0, 300, 1020}, kN4{4, 1000, 1020}, kN7{7, 1500, 1020};

TEST_F(RoadRouting, AStraightStreetIsOneLegWhileTheMirrorListKeepsEveryLinkedRoadNode) {
    // One street east of six points in a line, all of one value.
    Streets({{{100, 1000}, {500, 1000}, {900, 1000}, {1300, 1000}, {1700, 1000}, {2100, 1000}}}, 20);
    TestMover* car = W.Add(kKindCar, &carType, 150, 1040, 4);
    ASSERT_TRUE(Go(car, 2050, 1040));
    W.Tick();
    W.Tick();
    ASSERT_NE(car->m_pRoute, nullptr);
    const std::vector<int32_t> drive = SHandRoute::Indices(car->m_pRoute->m_pDriveList);
    const std::vector<int32_t> mirror = SHandRoute::Indices(car->m_pRoute->m_pMirrorList);
    // The entry lies between points 0 and 1, the exit between 4 and 5.
    const int32_t entry = car->m_pRoute->m_iStartNode, exit = car->m_pRoute->m_iGoalNode;
    EXPECT_EQ(drive, (std::vector<int32_t>{-1, entry, exit})) << "every node between the ends goes";
    EXPECT_EQ(mirror, (std::vector<int32_t>{-1, entry, 1, 2, 3, 4, exit}));
    for (size_t i = 1; i + 1 < mirror.size(); ++i) {
        SRouteNode a;
        ASSERT_TRUE(GetRouteNode(*car->m_pRoute, W.scope.world, mirror[i], a));
        EXPECT_NE(std::find(std::begin(a.aiNeighbours), std::end(a.aiNeighbours), mirror[i + 1]),
                  std::end(a.aiNeighbours))
            << "mirror nodes " << mirror[i] << " and " << mirror[i + 1] << " are linked";
    }
}

TEST_F(RoadRouting, TheNextLegAimsAtTheNextDrivePointOrTheOneAfterAndDropsWhatTheCarReached) {
    struct Case {
        const char* name;
        float carX, carY;
        bool saved, endsOnRoad;
        int32_t count;
        SPathLegPoint points[2];
        std::vector<int32_t> driveLeft; // the drive list afterwards; the mirror list starts alike
    };
    const Case cases[] = {
        {"at the start: the entry point heading east, or the crossing",
         100,
         1020,
         true,
         false,
         2,
         {{300, 1020, 4}, {1000, 1020, 16}},
         {-1, 0, 4, 7}},
        {"near the entry point: it is reached",
         292,
         1025,
         true,
         false,
         2,
         {{1000, 1020, 4}, {1500, 1020, 16}},
         {0, 4, 7}},
        {"past two nodes: the last road point heading for the target, or the target",
         1200,
         1030,
         true,
         false,
         2,
         {{1500, 1020, 8}, {1500, 1300, 16}},
         {4, 7}},
        {"a route that ends on the road has no final point", 1200, 1030, true, true, 1, {{1500, 1020, 16}}, {4, 7}},
        {"past every node: the lists go and the target is the leg", 1600, 1020, true, false, 1, {{1500, 1300, 16}}, {}},
        {"past every node without a saved move: no leg", 1600, 1020, false, false, 0, {}, {}},
    };
    TestMover* car = W.Add(kKindCar, &carType, 100, 1020, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHandRoute::Give(car, {kLead, kN0, kN4, kN7}, {kLead, kN0, kN4, kN7}, c.saved, c.endsOnRoad);
        SPathLegPoint out[2] = {};
        ASSERT_EQ(car->GetNextPathLeg(c.carX, c.carY, 4, out), c.count);
        for (int32_t k = 0; k < c.count; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(out[k].x, c.points[k].x);
            EXPECT_EQ(out[k].y, c.points[k].y);
            EXPECT_EQ(out[k].heading, c.points[k].heading);
        }
        ASSERT_NE(car->m_pRoute, nullptr) << "the route state stays; only its lists go";
        EXPECT_EQ(SHandRoute::Indices(car->m_pRoute->m_pDriveList), c.driveLeft);
        EXPECT_EQ(SHandRoute::Indices(car->m_pRoute->m_pMirrorList), c.driveLeft);
    }
    car->FreeSearch();
    SPathLegPoint out[2] = {};
    EXPECT_EQ(car->GetNextPathLeg(100, 1020, 4, out), 0) << "no route";
}

TEST_F(RoadRouting, AStraightenedLegDropsTheRoadNodesTheCarPassesFromTheMirrorList) {
    // The drive list runs straight from node 0 to node 7; the mirror list keeps node 4
    // between them.
    struct Case {
        const char* name;
        float carX;
        int8_t dir;
        bool lead;
        std::vector<int32_t> mirrorLeft;
        int32_t driveHead;
        float driveHeadX;
    };
    const Case cases[] = {
        {"before node 4", 900, 4, false, {0, 4, 7}, 0, 300},
        {"past node 4: the head becomes node 4", 1100, 4, false, {4, 7}, 4, 1000},
        {"past node 4 but not yet facing the leg's node", 1100, 5, false, {0, 4, 7}, 0, 300},
        {"still before the road", 1100, 4, true, {-1, 0, 4, 7}, -1, 100},
    };
    TestMover* car = W.Add(kKindCar, &carType, 100, 1020, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lead)
            SHandRoute::Give(car, {kLead, kN0, kN7}, {kLead, kN0, kN4, kN7}, true, false);
        else
            SHandRoute::Give(car, {kN0, kN7}, {kN0, kN4, kN7}, true, false);
        car->m_fPosX = c.carX;
        car->m_fPosY = 1020;
        car->m_cActDir = c.dir;
        EXPECT_TRUE(car->SkipPassedPathNodes());
        EXPECT_EQ(SHandRoute::Indices(car->m_pRoute->m_pMirrorList), c.mirrorLeft);
        EXPECT_EQ(car->m_pRoute->m_pDriveList->m_iIndex, c.driveHead);
        EXPECT_EQ(car->m_pRoute->m_pDriveList->m_fX, c.driveHeadX);
        EXPECT_EQ(car->m_pRoute->m_pDriveList->m_pNext->m_iIndex, c.lead ? 0 : 7) << "the leg's node stays";
    }
    delete car->m_pRoute->m_pMirrorList;
    car->m_pRoute->m_pMirrorList = nullptr;
    EXPECT_FALSE(car->SkipPassedPathNodes()) << "without a mirror list";
    car->FreeSearch();
    EXPECT_FALSE(car->SkipPassedPathNodes()) << "without a route";
}

TEST_F(RoadRouting, AGivenUpLegDropsItsRoadLinkOrPassesOverItsNode) {
    // On the streets: the road link in the car's way goes and the route plans again.
    Streets({{{100, 1000}, {1900, 1000}}, {{1000, 200}, {1000, 1800}}}, 20);
    TestMover* car = W.Add(kKindCar, &carType, 150, 1040, 4);
    ASSERT_TRUE(Go(car, 1040, 1750));
    W.Tick();
    W.Tick();
    ASSERT_NE(car->m_pRoute, nullptr);
    const int32_t entry = car->m_pRoute->m_pDriveList->m_pNext->m_iIndex;
    EXPECT_EQ(car->AdvancePathNode(car->m_fPosX, car->m_fPosY, 4, 300, 1020), 1);
    SRouteNode copy;
    ASSERT_TRUE(GetRouteNode(*car->m_pRoute, W.scope.world, 4, copy));
    EXPECT_EQ(std::find(std::begin(copy.aiNeighbours), std::end(copy.aiNeighbours), entry),
              std::end(copy.aiNeighbours));
    EXPECT_EQ(car->m_pRoute->m_pDriveList, nullptr);
    EXPECT_EQ(car->m_pRoute->m_pMirrorList, nullptr);
    EXPECT_EQ(car->m_cMoveFlags & kMoveRouting, 0);
    car->ClearActions();

    // Off the road there is no link to drop: the leg's node is passed over.
    struct Case {
        const char* name;
        bool endsOnRoad;
        int answer;
        std::vector<int32_t> driveLeft;
    };
    const Case cases[] = {
        {"a final leg to the target follows: a new leg", false, 3, {7}},
        {"the route ended on the road: at its end", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Node 7 alone, which no road link joins to the car's place.
        SHandRoute::Give(car, {kLead, {7, 1500, 1020}}, {kLead, {7, 1500, 1020}}, true, c.endsOnRoad);
        EXPECT_EQ(car->AdvancePathNode(car->m_fPosX, car->m_fPosY, 4, 1500, 1020), c.answer);
        EXPECT_EQ(SHandRoute::Indices(car->m_pRoute->m_pDriveList), c.driveLeft);
    }
    // That new leg is the target; then the route is at its end.
    SPathLegPoint out[2] = {};
    EXPECT_EQ(car->GetNextPathLeg(car->m_fPosX, car->m_fPosY, 4, out), 1);
    EXPECT_EQ(out[0].y, 1300.0f);
    EXPECT_EQ(car->AdvancePathNode(car->m_fPosX, car->m_fPosY, 4, 1500, 1300), 0);
    car->FreeSearch();
    EXPECT_EQ(car->AdvancePathNode(car->m_fPosX, car->m_fPosY, 4, 1500, 1300), 0) << "no route";
}

} // namespace
