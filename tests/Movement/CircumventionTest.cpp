/*
 * Checks how a mover's path search gets round obstacles and how its result becomes queued moves.
 * Most tests build the search by hand: they hang nodes in its tree, make one search step or one
 * call that queues the path, then read back the tree, the probe record or the mover's action
 * queue. One test runs the whole search call instead, and another asks only for the waypoints
 * beside a box. The searches are built on the fixture's node store, which g_pCLHolder also points
 * to while a test runs.
 */
#include "Action/ActionArgs.h"
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/MoverFixture.h"
#include "Movement/PathListNode.h"
#include "Movement/PathSearch.h"
#include "Movement/RoadRoute.h"
#include "Movement/StepProbe.h"

#include <gtest/gtest.h>

using kv2test::MoverType;
using kv2test::MoverWorld;
using kv2test::TestMover;

namespace {

// Direction 0 is up and 4 is right, with y growing downwards. A mover placed at 0 whose target
// lies to its right therefore has a quarter turn to make first.
class Circumvention : public ::testing::Test {
protected:
    void SetUp() override { g_pCLHolder = &store; }
    // The store is a member of the fixture and dies with it, so the global must not keep its
    // address.
    void TearDown() override { g_pCLHolder = nullptr; }

    // A move to (x, y) whose first start has been made, then one search call.
    void Search(TestMover* m, float x, float y, float speed) {
        ASSERT_TRUE(QueueGoAction(m, 4, x, y, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
        // No tick has run to set the move going, so the moving flag and the step speed are set by
        // hand before the search is called.
        m->m_cMoveFlags |= kMoveMoving;
        m->m_fStepSpeed = speed;
        W.NewTick();
        m->FindPath();
    }
    // A search started by hand: the root at the mover, one target, no node queued.
    CPathSearch* Begin(TestMover* m, float tx, float ty) {
        auto* s = new CPathSearch(&store);
        CPathNode* root = s->m_Tree.MakeRoot(m->m_fPosX, m->m_fPosY, static_cast<uint8_t>(m->m_cActDir));
        // The root starts out as the best node too. A test that wants another best node has to
        // call SetBest again after this.
        s->SetBest(root, root->m_fX, root->m_fY, root->m_cDir, 0.0f);
        s->m_fStartX = m->m_fPosX;
        s->m_fStartY = m->m_fPosY;
        const SPathTarget t{tx, ty, kNoArrivalDir, 0};
        s->m_Tree.SetTargets(&t, 1);
        // From here on the search hangs on the mover. The test must finish it through EndSearch or
        // EndSearchWith, even when the tree has already died.
        m->m_pSearch = s;
        m->m_cMoveFlags |= kMoveMoving | kMoveSearching;
        return s;
    }
    // Makes one search step on the given node and hands back its answer code. Tree and queue are
    // taken from the mover's own search, so Begin must have run before.
    static int SearchOnce(TestMover* m, CPathNode* node) {
        return m->SearchPath(node, &m->m_pSearch->m_Tree, &m->m_pSearch->m_Queue);
    }

    // Members are destroyed in reverse order: W, declared last, goes first, while the mover types
    // whose addresses its movers were given still exist.
    CCLHolder store;
    MoverType personType{"Walker", 3, 3, 2.0f, 15};
    MoverType carType{"Car", 20, 8, 4.0f, 12};
    MoverType wallType{"Wall", 40, 4, 0.0f, 10};
    MoverType longWall{"Wall", 200, 10, 0.0f, 10};
    MoverWorld W;
};

TEST_F(Circumvention, ACarCirclingRoundAFreeTargetSeeksTheCircleAndBacksOntoIt) {
    // Too fast to reach a point 30 units to its side: the same pose comes back.
    TestMover* car = W.Add(kKindCar, &carType, 500, 500, 0);
    // The target lies 30 units to the right of a car that faces up. At a step speed of 12 its
    // turning circle passes the point by and closes at the start, (500, 500) with direction 0.
    Search(car, 530, 500, 12.0f);
    // The four actions are the path advance, the seek to the closed circle, the backing move and a
    // closing move to the target.
    ASSERT_EQ(car->GetActionCount(), 4);
    const auto* seek = static_cast<const CMoveAction*>(car->GetAction(1));
    const auto* back = static_cast<const CAction_Go*>(car->GetAction(2));
    const auto* last = static_cast<const CAction_Go*>(car->GetAction(3));
    EXPECT_EQ(car->GetAction(0)->m_iNumber, kActAdvancePath);
    // The circle node: a seek move to where the circle closed, with its direction.
    EXPECT_EQ(seek->m_iNumber, kActSeekObject);
    EXPECT_EQ(seek->m_dX, 500.0);
    EXPECT_EQ(seek->m_dY, 500.0);
    EXPECT_EQ(seek->m_iHeading, 0);
    EXPECT_EQ(seek->m_iFlags, MovePlanned | MoveMachineMade);
    // The backing node: a path move backwards onto the target.
    EXPECT_EQ(back->m_iNumber, kActGo);
    EXPECT_EQ(back->m_iReverse, 1);
    EXPECT_EQ(back->m_dX, 530.0);
    EXPECT_EQ(back->m_iFlags, MovePlanned | MoveCheckHeading | MoveMachineMade);
    EXPECT_EQ(last->m_dX, 530.0);
    EXPECT_EQ(last->m_iReverse, 0);
    // One search call was enough: the path is queued and the search is already gone.
    EXPECT_EQ(car->m_pSearch, nullptr);
}

// The step puts a new node between the root and the node it was given, because the way round the
// wall is still being probed. The second half feeds the same pose in again to show that a loop is
// cut off.
TEST_F(Circumvention, AnUnderWayCircumventionLeavesACircumventionNodeCarryingItsDetour) {
    // A car that must turn right while a wall stands just to its right.
    TestMover* car = W.Add(kKindCar, &carType, 100, 300, 0);
    car->m_fStepSpeed = 4.0f;
    W.Add(kKindCar, &wallType, 135, 300, 0);
    CPathSearch* s = Begin(car, 400, 260);
    CPathNode* root = s->m_Tree.m_pRoot;
    CPathNode* node = AddFirstChild(s->m_Tree, root, 400, 260, kNodeDirUndecided, 0, kNodePlain, 0);
    // This child keeps the root in use when the first branch is dropped further down.
    AddSecondChild(s->m_Tree, root, 100, 400, kNodeDirUndecided, 0, kNodePlain, 0); // another way
    EXPECT_EQ(SearchOnce(car, node), kSearchGoOn);
    ASSERT_NE(car->m_pProbeBuffer, nullptr); // the record goes on
    // The node was added directly below the root, so a different parent here is the circumvention
    // node that the step inserted.
    CPathNode* way = node->m_pParent;
    ASSERT_NE(way, root);
    EXPECT_EQ(way->m_pParent, root);
    EXPECT_EQ(way->m_iKind, kNodeCircumvent | kNodeDetour);
    EXPECT_EQ(way->m_cTags, kTagCircumvention);
    // The inserted node stands where the probe has got to so far, not at the wall and not at the
    // target.
    EXPECT_EQ(way->m_fX, car->m_pProbeBuffer->fX);
    EXPECT_EQ(way->m_fY, car->m_pProbeBuffer->fY);
    // The detour is the second child and repeats the node's own point, (400, 260), so the direct
    // aim is kept beside the way round.
    ASSERT_NE(way->m_pSecond, nullptr);
    EXPECT_EQ(way->m_pSecond->m_fX, 400.0f);
    EXPECT_EQ(way->m_pSecond->m_fY, 260.0f);
    EXPECT_EQ(s->m_Queue.PopFront(), node); // tried next, from the node reached
    // The same pose met again on the branch is a loop: the branch goes.
    CPathNode* again = AddFirstChild(s->m_Tree, node, 400, 260, kNodeDirUndecided, 0, kNodePlain, 0);
    SProbeResult r;
    r.iCode = kProbeUnderWay;
    r.cKind = 0x40;
    r.fX = way->m_fX;
    r.fY = way->m_fY;
    r.cDir = way->m_cDir;
    EXPECT_EQ(car->OnCircumvention(again, r), kSearchGoOn);
    // The node, the circumvention node and its detour go with it; the other way stays.
    EXPECT_EQ(root->m_pFirst, nullptr);
    // Six nodes were alive before the call. Four go: the new one, the node above it, the
    // circumvention node and its detour. The root and its other child are left.
    EXPECT_EQ(s->m_Tree.m_iLiveNodes, 2);
    car->EndSearch();
}

// Covers both stages of giving up. The first step throws away the circumvention nodes and begins
// afresh from the root in search mode, and the second step, still shut in, ends the search as
// failed.
TEST_F(Circumvention, AGivenUpCircumventionStartsAgainInSearchModeAtTheParentAndThenDies) {
    // A car shut in between four walls, facing up, that wants to go right.
    TestMover* car = W.Add(kKindCar, &carType, 300, 300, 0);
    car->m_fStepSpeed = 4.0f;
    // The side walls stand 25 units from the car's centre. The end walls, 110 units away, are
    // turned by a quarter so that they lie across and close the box.
    W.Add(kKindCar, &longWall, 300 - 25, 300, 0);
    W.Add(kKindCar, &longWall, 300 + 25, 300, 0);
    W.Add(kKindCar, &longWall, 300, 190, 4);
    W.Add(kKindCar, &longWall, 300, 410, 4);
    CPathSearch* s = Begin(car, 500, 300);
    CPathTree& tree = s->m_Tree;
    CPathNode* root = tree.m_pRoot;
    // Two circumvention nodes between the best node (the root) and the node.
    CPathNode* c1 = AddFirstChild(tree, root, 300, 298, 0, kTagCircumvention, kNodeStraight, 0);
    CPathNode* c2 = AddFirstChild(tree, c1, 300, 296, 0, kTagCircumvention, kNodeStraight, 0);
    // The branch is now root, c1, c2, node: four live nodes, of which c1 and c2 are to disappear.
    CPathNode* node = AddFirstChild(tree, c2, 500, 300, kNodeDirUndecided, 0, kNodePlain, 0);
    // A circumvention in its last sweep, about to give up.
    auto* rec = new CStepProbe;
    rec->fStartX = rec->fX = 300;
    rec->fStartY = rec->fY = 296;
    rec->cDir = rec->cBaseDir = 0;
    rec->cWantDir = 4;
    rec->fTargetX = 500;
    rec->fTargetY = 300;
    rec->iPhase = 13;
    rec->iCounter = 1;
    rec->cSweepDir = 15;
    // With a record already on the mover, the step carries that circumvention on instead of
    // beginning a new one. The mover's code also disposes of it, so the test never deletes it.
    car->m_pProbeBuffer = rec;
    EXPECT_EQ(SearchOnce(car, node), kSearchGoOn);
    // The node hangs directly below the root again, which leaves two live nodes.
    EXPECT_EQ(node->m_pParent, root);
    EXPECT_EQ(tree.m_iLiveNodes, 2);
    ASSERT_NE(car->m_pProbeBuffer, nullptr);
    EXPECT_TRUE(car->m_pProbeBuffer->cFlags & kProbeSearchMode);
    // The fresh record starts at the root, (300, 300), and no longer at (300, 296) where the old
    // one stood. The wanted direction is still 4, to the right.
    EXPECT_EQ(car->m_pProbeBuffer->fStartX, 300.0f);
    EXPECT_EQ(car->m_pProbeBuffer->fStartY, 300.0f);
    EXPECT_EQ(car->m_pProbeBuffer->cWantDir, 4);
    EXPECT_EQ(car->m_pProbeBuffer->iPhase, 2);
    // The node went back into the queue, so the next step tries it again with the new record.
    EXPECT_EQ(s->m_Queue.PopFront(), node);
    // In search mode the shut-in circumvention is dropped: no way, and the tree dies.
    EXPECT_EQ(SearchOnce(car, node), kSearchFailed);
    EXPECT_EQ(car->m_pProbeBuffer, nullptr);
    EXPECT_EQ(tree.m_pRoot, nullptr);
    // The tree is gone, but the search object is still on the mover and has to be ended
    // separately.
    car->EndSearch();
}

// One row of the table: the fields up to y2 describe the node, and those from number on the move
// expected from it. The pair sx, sy is compared only when the flags hold MoveUseSecondPoint.
struct SKindCase {
    const char* name;
    int32_t kind;
    float x, y;
    uint8_t dir;
    float x2, y2; // second point, detour point or (sweep direction in x2)
    int32_t number;
    int32_t reverse;
    int32_t flags;
    double tx, ty, sx, sy;
    int32_t heading;
};

TEST_F(Circumvention, QueuePathMovesQueuesEachNodeKindAsItsMove) {
    // The two flags that all the planned moves in the table share. Each row adds only what its
    // kind brings with it.
    constexpr int32_t Y = MovePlanned | MoveMachineMade;
    // In the two rows with a second point the points change places: the node at (700, 100) with
    // second point (650, 120) gives a move to (650, 120) that carries (700, 100) as its second
    // point. The sliding row takes its heading from the sweep direction, 5, and not from the
    // node's direction, 4.
    const SKindCase cases[] = {
        {"plain", kNodePlain | kNodeFlag6, 200, 100, 4, 0, 0, kActGo, 0, Y | 0x40, 200, 100, 0, 0, 4},
        {"straight", kNodeStraight, 300, 100, 4, 0, 0, kActGo, 0, Y | MoveCheckHeading, 300, 100, 0, 0, 4},
        {"backing", kNodeBacking, 400, 100, 4, 0, 0, kActGo, 1, Y | MoveCheckHeading, 400, 100, 0, 0, 4},
        {"sliding", kNodeSliding, 500, 100, 4, 5, 0, kActGoSegment, 0, Y, 500, 100, 0, 0, 5},
        {"final turn", kNodeFinalTurn, 600, 100, 6, 0, 0, kActTurn, 0, Y, 600, 100, 0, 0, 6},
        {"second point", kNodeSecondPoint, 700, 100, 4, 650, 120, kActGo, 0, Y | MoveUseSecondPoint, 650, 120, 700, 100,
         4},
        {"circumvention", kNodeCircumvent | kNodeDetour, 800, 100, 4, 850, 130, kActGo, 0, Y | MoveUseSecondPoint, 850,
         130, 800, 100, 4},
        {"circled", kNodeCircled | kNodeByAngle, 900, 100, 3, 0, 0, kActSeekObject, 0, Y | MoveStraightLine, 900, 100,
         0, 0, 3},
        {"shortcut", kNodeShortcut, 1000, 100, 4, 0, 0, kActSeekObject, 0, Y, 1000, 100, 0, 0, 4},
    };
    TestMover* m = W.Add(kKindPerson, &personType, 100, 100, 4);
    ASSERT_TRUE(QueueGoAction(m, 4, 1100, 100, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
    CPathSearch* s = Begin(m, 1100, 100);
    CPathTree& tree = s->m_Tree;
    CPathNode* at = tree.m_pRoot;
    // The nodes form one single branch, each the first child of the one before, so the order of
    // the table is also the order of the moves.
    for (const SKindCase& c : cases) {
        at = AddFirstChild(tree, at, c.x, c.y, c.dir, 0, c.kind, 0);
        // The columns x2 and y2 serve three purposes, so the kind decides where they go: into a
        // second child for a detour, into the sweep direction for sliding, otherwise into the
        // node's second point.
        if (c.kind & kNodeDetour)
            AddSecondChild(tree, at, c.x2, c.y2, kNodeDirUndecided, 0, kNodePlain, 0);
        else if (c.kind & kNodeSliding)
            at->m_cSweepDir = static_cast<uint8_t>(c.x2);
        else {
            at->m_fX2 = c.x2;
            at->m_fY2 = c.y2;
        }
    }
    // The branch ends at the target of the queued go action. Given this last node, QueuePathMoves
    // has to queue the whole branch from the root's end.
    CPathNode* last = AddFirstChild(tree, at, 1100, 100, 4, 0, kNodePlain, 0);
    m->QueuePathMoves(last, 1);
    m->EndSearch();
    const int n = static_cast<int>(std::size(cases));
    // Nine rows give eleven actions: the path advance in front, one move for each row and the
    // closing move. The root itself adds none.
    ASSERT_EQ(m->GetActionCount(), n + 2);
    EXPECT_EQ(m->GetAction(0)->m_iNumber, kActAdvancePath);
    for (int i = 0; i < n; ++i) {
        const SKindCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto* a = static_cast<const CMoveAction*>(m->GetAction(i + 1));
        EXPECT_EQ(a->m_iNumber, c.number);
        EXPECT_EQ(a->m_iFlags, c.flags);
        EXPECT_EQ(a->m_dX, c.tx);
        EXPECT_EQ(a->m_dY, c.ty);
        if (c.flags & MoveUseSecondPoint) {
            EXPECT_EQ(a->m_dX2, c.sx);
            EXPECT_EQ(a->m_dY2, c.sy);
        }
        EXPECT_EQ(a->m_iHeading, c.heading);
        // Only a go action may be read as CAction_Go. The other numbers in the table belong to
        // other moves, and a static_cast would not notice.
        if (c.number == kActGo)
            EXPECT_EQ(static_cast<const CAction_Go*>(a)->m_iReverse, c.reverse);
        EXPECT_FALSE(a->m_bStartPending); // queue mode 1
    }
    const auto* end = static_cast<const CMoveAction*>(m->GetAction(n + 1));
    EXPECT_EQ(end->m_dX, 1100.0);
    // The closing move is not marked as planned, which sets it apart from the moves made from the
    // nodes before it.
    EXPECT_EQ(end->m_iFlags, MoveMachineMade);
}

TEST_F(Circumvention, TheAnswersThatEndASearchQueueWhatTheySay) {
    struct Case {
        const char* name;
        int answer;
        bool roadLeg;
        bool result;
        double lastX; // where the last queued move goes; 0 when nothing is queued
        int32_t lastFlags;
    };
    // The branch handed over ends at x 300 and the queue holds a node at 250, so the last move
    // shows which was used. "Queue the next node" goes to 250, and "reached" goes to 300. A moved
    // target also gives 300, but without MoveNoRoadRoute, since no path from the tree is queued.
    const Case cases[] = {
        {"reached", kSearchReached, false, true, 300, MoveNoRoadRoute | MoveMachineMade},
        {"target moved", kSearchTargetMoved, false, true, 300, MoveMachineMade},
        {"target moved on a road leg", kSearchTargetMoved, true, false, 0, 0},
        {"queue the next node", kSearchQueueNext, false, true, 250, MoveNoRoadRoute | MoveMachineMade},
        {"road leg took over", kSearchRoadLeg, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMover* m = W.Add(kKindPerson, &personType, 100, 100, 4);
        if (c.roadLeg)
            ASSERT_TRUE(
                m->AddAction(4, kActGoNearest, ActionArgs().Int(1).Double(300).Double(100).Int(16).Int(MoveChained)));
        else
            ASSERT_TRUE(QueueGoAction(m, 4, 300, 100, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
        // The start node is at (100, 100), the branch runs over 200 to 300, and the waiting node
        // is a second child of the root.
        CPathSearch* s = Begin(m, 300, 100);
        CPathTree& tree = s->m_Tree;
        CPathNode* a = AddFirstChild(tree, tree.m_pRoot, 200, 100, 4, 0, kNodePlain, 0);
        CPathNode* b = AddFirstChild(tree, a, 300, 100, 4, 0, kNodePlain, 0);
        s->m_Queue.PushBack(AddSecondChild(tree, tree.m_pRoot, 250, 100, 4, 0, kNodePlain, 0));
        EXPECT_EQ(m->EndSearchWith(c.answer, b), c.result);
        EXPECT_EQ(m->m_pSearch, nullptr);
        if (c.lastX > 0) {
            // There must be at least the path advance and one move, or the last action would be
            // the advance itself.
            ASSERT_GE(m->GetActionCount(), 2);
            const auto* last = static_cast<const CMoveAction*>(m->GetAction(m->GetActionCount() - 1));
            EXPECT_EQ(last->m_dX, c.lastX);
            EXPECT_EQ(last->m_iFlags, c.lastFlags);
            EXPECT_EQ(m->GetAction(0)->m_iNumber, kActAdvancePath);
        } else if (c.roadLeg) {
            EXPECT_EQ(m->GetActionCount(), 0);
        }
        // The mover stays in the world for the next case, so it is taken off (100, 100), where the
        // next one is put.
        m->ClearActions();
        m->SetPosition(-500, -500, false, 0);
    }
}

TEST_F(Circumvention, GivingUpUsesTheBestNodeOnlyWhenItLiesCloserThanTheNodeReached) {
    // The mover at (100, 100), the target at (300, 100); node a at (200, 100) below the
    // root, the reached node below a.
    struct Case {
        const char* name;
        bool bestIsA;
        float reachedX;
        bool partial; // a partial path to the best node; else the path to the reached node
    };
    // Node a lies 100 units from the target. A reached node at 150 is 150 units away, so the path
    // stops at a. One at 280 is only 20 away and wins. In the last row the best node is still the
    // root, which gives no path, so the path to 150 is used.
    const Case cases[] = {
        {"the best node is closer", true, 150, true},
        {"the reached node is closer", true, 280, false},
        {"the best node is the start point", false, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMover* m = W.Add(kKindPerson, &personType, 100, 100, 4);
        ASSERT_TRUE(QueueGoAction(m, 4, 300, 100, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
        CPathSearch* s = Begin(m, 300, 100);
        CPathTree& tree = s->m_Tree;
        CPathNode* a = AddFirstChild(tree, tree.m_pRoot, 200, 100, 4, 0, kNodePlain, 0);
        CPathNode* reached = AddFirstChild(tree, a, c.reachedX, 100, 4, 0, kNodePlain, 0);
        if (c.bestIsA)
            s->SetBest(a, 200, 100, 4, 100.0f);
        EXPECT_TRUE(m->EndSearchWith(kSearchUseBest, reached));
        EXPECT_EQ(m->m_pSearch, nullptr);
        // The path's last move goes to the best node's point or to the reached node's.
        double end = 0;
        // Each go action overwrites the value, so the last one in the queue counts. Actions of
        // other kinds, such as the path advance, are passed over.
        for (int32_t i = 0; i < m->GetActionCount(); ++i)
            if (m->GetAction(i)->m_iNumber == kActGo)
                end = static_cast<const CMoveAction*>(m->GetAction(i))->m_dX;
        EXPECT_EQ(end, c.partial ? 200.0 : c.reachedX);
        m->ClearActions();
        m->SetPosition(-500, -500, false, 0);
    }
}

// The answer kSearchQueueNext must clear what hangs on the route without losing the route object
// itself, so both lists are filled by hand beforehand.
TEST_F(Circumvention, QueuingTheNextNodeDeletesTheRouteListsButKeepsTheRoute) {
    TestMover* car = W.Add(kKindCar, &personType, 100, 100, 4);
    ASSERT_TRUE(QueueGoAction(car, 4, 300, 100, -1, 0, 0, 0.0, 0.0, SMoveTarget{}));
    car->m_pRoute = new CRoadRoute;
    car->m_pRoute->m_pDriveList = new CPathListNode(-1, 100, 100, 0);
    car->m_pRoute->m_pMirrorList = new CPathListNode(-1, 100, 100, 0);
    CPathSearch* s = Begin(car, 300, 100);
    CPathNode* b = AddFirstChild(s->m_Tree, s->m_Tree.m_pRoot, 300, 100, 4, 0, kNodePlain, 0);
    s->m_Queue.PushBack(AddSecondChild(s->m_Tree, s->m_Tree.m_pRoot, 250, 100, 4, 0, kNodePlain, 0));
    EXPECT_TRUE(car->EndSearchWith(kSearchQueueNext, b));
    ASSERT_NE(car->m_pRoute, nullptr);
    EXPECT_EQ(car->m_pRoute->m_pDriveList, nullptr);
    EXPECT_EQ(car->m_pRoute->m_pMirrorList, nullptr);
    const auto* last = static_cast<const CMoveAction*>(car->GetAction(car->GetActionCount() - 1));
    // The move goes to the node waiting in the queue, at 250, and not to the node passed in, at
    // 300.
    EXPECT_EQ(last->m_dX, 250.0);
    car->ClearActions();
    car->FreeSearch();
}

TEST_F(Circumvention, CornerWaypointsLieBesideTheCornersOnBothSides) {
    kv2test::StaticObstacles obstacles(W.scope.world);
    CObject* box = obstacles.Object(400, 300, 40, 20, 0); // corners (360,280) (440,280) (440,320) (360,320)
    TestMover* m = W.Add(kKindPerson, &personType, 400, 200, 8);
    // A waypoint lies outside its corner by half the mover's outer size plus 2 units, in x and in
    // y. The halves are whole numbers, rounded down.
    const int a = personType.m_iOuterW / 2 + 2, b = personType.m_iOuterH / 2 + 2;
    struct P {
        int x, y, flag;
    };
    // The waypoints are numbered like the corners: 0 top left, 1 top right, 2 bottom right, 3
    // bottom left.
    const P c0{360 - a, 280 - b, 0}, c1{440 + a, 280 - b, 0};
    // Every point after the first on a side carries kTagTurnPending, so the first is listed plain
    // and the later ones through this helper.
    auto far = [](P p) { return P{p.x, p.y, kTagTurnPending}; };
    const P c2{440 + a, 320 + b, 0}, c3{360 - a, 320 + b, 0};
    struct Case {
        const char* name;
        float meanX, meanY;
        std::vector<P> left, right;
    };
    const Case cases[] = {
        // Hit on the top edge (corners 0 to 1), the targets below: two corners a side.
        {"targets beyond", 400, 500, {c0, far(c3)}, {c1, far(c2)}},
        // Targets back above: a third corner on each side takes the way round.
        {"targets behind", 400, 100, {c0, far(c3), far(c2)}, {c1, far(c2), far(c3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCornerPoint left[3], right[3];
        // Starting at -1 tells a count that was never written apart from an empty side, which
        // gives 0.
        int nl = -1, nr = -1;
        m->GetCornerWaypoints(box, 0, kHitObject, c.meanX, c.meanY, left, &nl, right, &nr);
        // The counts are asserted before the loops, because the loops index the expected lists
        // with them.
        ASSERT_EQ(nl, static_cast<int>(c.left.size()));
        ASSERT_EQ(nr, static_cast<int>(c.right.size()));
        for (int i = 0; i < nl; ++i) {
            EXPECT_EQ(left[i].sX, c.left[static_cast<size_t>(i)].x) << i;
            EXPECT_EQ(left[i].sY, c.left[static_cast<size_t>(i)].y) << i;
            EXPECT_EQ(left[i].cFlag, c.left[static_cast<size_t>(i)].flag) << i;
        }
        for (int i = 0; i < nr; ++i) {
            EXPECT_EQ(right[i].sX, c.right[static_cast<size_t>(i)].x) << i;
            EXPECT_EQ(right[i].sY, c.right[static_cast<size_t>(i)].y) << i;
            EXPECT_EQ(right[i].cFlag, c.right[static_cast<size_t>(i)].flag) << i;
        }
    }
    // A side whose first point lies off the map is empty.
    CObject* edge = obstacles.Object(30, 300, 40, 20, 0);
    SCornerPoint left[3], right[3];
    int nl = -1, nr = -1;
    // This box reaches from x -10 to 70, so its left waypoints would have a negative x. The right
    // side is not affected and keeps its two points, as the target lies below.
    m->GetCornerWaypoints(edge, 0, kHitObject, 30, 500, left, &nl, right, &nr);
    EXPECT_EQ(nl, 0);
    EXPECT_EQ(nr, 2);
}

} // namespace
