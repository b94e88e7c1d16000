/*
 * Finds a path for a mover by growing a tree of waypoints from its position, if need be over
 * several calls. StartPathSearch takes the targets from the front move and fills the open queue.
 * FindPath pops a node, lets SearchPath probe the way to it from its parent, and repeats until an
 * answer ends the search through EndSearchWith or the budget is spent. A blocked way grows nodes
 * round the obstacle, and OnCircumvention rewires the tree for a circumvention. Tree, queue and
 * best node live in m_pSearch, a half-finished circumvention in m_pProbeBuffer; EndSearch drops
 * both.
 */
#include "Movement/PathSearch.h"

#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/CornerStore.h"
#include "Movement/Direction.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathFollower.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"
#include "Movement/StepProbe.h"
#include "World/MovedObjectType.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int LookAheadCount(const CBaseObject* mover) {
    const CMovedObjectType* t = static_cast<const CMovedObjectType*>(mover->m_pType);
    return t ? t->m_iStep : 10;
}

float TargetDistance(const CPathTree& tree, const CPathNode* node, float x, float y) {
    const SPathTarget& t = tree.TargetOf(node);
    return DistanceXY(x, y, t.fX, t.fY);
}

uint8_t DirOf(const CPathNode* n) { return static_cast<uint8_t>(n->m_cDir & 0x0f); }

// The best rule: a node becomes the best when every unit it comes closer costs
// less than 10 units of extra way. False when the tree died on the way. The way's
// length (a walk to the root) is only measured when the rule needs it.
template <class Length>
bool ApplyBestRule(CPathSearch& s, CPathNode* node, float x, float y, uint8_t dir, Length length) {
    CPathTree& tree = s.m_Tree;
    // With no best yet, or with the old one deleted from the tree, there is nothing to compare
    // with and the node is taken as it is.
    if (s.Best() == nullptr || tree.m_bWatchedDeleted) {
        if (!tree.m_pRoot)
            return false;
        s.SetBest(node, x, y, dir, length());
        return true;
    }
    const float d = TargetDistance(tree, node, x, y);
    const float D = TargetDistance(tree, s.Best(), s.m_fBestX, s.m_fBestY);
    if (d < D) {
        const float l = length();
        // D - d is above zero here. Against a best at distance 50 with length 100, a node at
        // distance 40 wins with length 180 (80 / 10 = 8) and loses with length 200 (100 / 10 =
        // 10).
        if ((l - s.m_fBestLength) / (D - d) < 10.0f)
            s.SetBest(node, x, y, dir, l);
    }
    return true;
}

int PruneAnswer(CPathTree& tree, CPathNode* node) {
    return PruneSearchBranch(tree, node) ? kSearchGoOn : kSearchFailed;
}

} // namespace

// The kind of hit decides. Cars and persons do not count here; IsTargetTakenByUnit asks for those.
bool CPathFollower::IsTargetBlockedByStatic(float x, float y) {
    int16_t edge = -1;
    uint8_t kind = 0;
    QueryCollision(0x1012, x, y, 0, &edge, &kind, nullptr);
    return kind == kHitObject || kind == kHitHouse || kind == kHitScenery || kind == kHitArea;
}

// Sends out 16 rays, one per row of the direction table, and takes the nearest of their first free
// points. A step is 4 times the row's direction and a ray has at most 60, which makes 240 units
// for a direction of length 1. *outX and *outY are written only when a point is found, so they may
// be read only after a true result.
bool CPathFollower::FindFreePointNear(float x, float y, float* outX, float* outY) {
    const CAction_Go* go = FrontGoAction(this);
    const bool limited = go && go->m_Target.range > 0;
    float ax = 0.0f, ay = 0.0f;
    if (limited) {
        ax = static_cast<float>(go->m_Target.followX);
        ay = static_cast<float>(go->m_Target.followY);
        // The target object's present position replaces the one stored with the move.
        if (CBaseObject* t = go->GetTargetObject()) {
            ax = t->m_fPosX;
            ay = t->m_fPosY;
        }
    }
    const float width = static_cast<float>(WorldPixelWidth()), height = static_cast<float>(WorldPixelHeight());
    float bestDistance = 1000000.0f;
    bool found = false;
    for (int d = 0; d < 16; ++d) {
        const SDirectionRow& r = g_DirectionTable[d];
        float px = x, py = y;
        for (int i = 0; i < 60; ++i) {
            const float nx = px + 4.0f * r.fDirX, ny = py + 4.0f * r.fDirY;
            if (nx < 0.0f || ny < 0.0f || nx > width || ny > height)
                break;
            px = nx;
            py = ny;
            // The ray only gets farther: once it is no nearer than the best free point,
            // nothing on it can win, so the remaining steps need no query.
            const float dist = DistanceXY(px, py, x, y);
            if (dist >= bestDistance)
                break;
            int16_t edge = -1;
            uint8_t kind = 0;
            if (QueryCollision(0x11, px, py, GetDirection(), &edge, &kind, nullptr) || kind != 0)
                continue;
            if (!limited || DistanceXY(px, py, ax, ay) <= static_cast<float>(go->m_Target.range)) {
                if (dist < bestDistance) {
                    bestDistance = dist;
                    *outX = px;
                    *outY = py;
                    found = true;
                }
            }
            // The first free point ends the ray even if it is out of range of the followed target;
            // another ray may still give one.
            break;
        }
    }
    return found;
}

namespace {

// A car or person other than the mover stands there.
bool IsTargetTakenByUnit(CPathFollower& mover, float x, float y) {
    int16_t edge = -1;
    uint8_t kind = 0;
    CBaseObject** h = mover.QueryCollision(0x1012, x, y, 0, &edge, &kind, nullptr);
    return (kind == kHitCar || kind == kHitPerson) && h && *h != &mover;
}

// Compares whole units, so 100.2 and 100.9 are the same place. A target the mover already stands
// on comes first in the list and thus, through SplitTargets, first into the queue.
void MoveTargetToFront(SPathTarget* targets, int count, float x, float y) {
    for (int i = 1; i < count; ++i) {
        if (static_cast<int>(targets[i].fX) == static_cast<int>(x) &&
            static_cast<int>(targets[i].fY) == static_cast<int>(y)) {
            std::swap(targets[0], targets[i]);
            return;
        }
    }
}

// While more than two targets remain for a node it splits in two; each leaf gets a
// child toward its first target and, with one more, a second child.
void SplitTargets(CPathTree& tree, CNodeQueue& queue, CPathNode* node, int first, int count) {
    if (count > 2) {
        // Five targets split into 2 and 3, and the 3 again into 1 and 2, so the leaves hold
        // targets 0 and 1, then 2, then 3 and 4. The split nodes stay at the parent's place. count
        // must be at least 1, because a leaf reads its first target without asking.
        const int half = count / 2;
        const uint8_t dir = static_cast<uint8_t>((node->m_cDir & 0x0f) | kNodeDirSplit);
        CPathNode* a = AddFirstChild(tree, node, node->m_fX, node->m_fY, dir, kTagSplit, 0, first);
        CPathNode* b = AddSecondChild(tree, node, node->m_fX, node->m_fY, dir, kTagSplit, 0, first + half);
        SplitTargets(tree, queue, a, first, half);
        SplitTargets(tree, queue, b, first + half, count - half);
        return;
    }
    const SPathTarget& t0 = tree.m_pTargets[first];
    queue.PushBack(AddFirstChild(tree, node, t0.fX, t0.fY, kNodeDirUndecided, 0, 0, first));
    if (count > 1) {
        const SPathTarget& t1 = tree.m_pTargets[first + 1];
        queue.PushBack(AddSecondChild(tree, node, t1.fX, t1.fY, kNodeDirUndecided, 0, 0, first + 1));
    }
}

} // namespace

// Builds the new search in a local pointer and hands it to m_pSearch only at the end, so a mover
// with no usable Go or GoNearest is left without a search, with its actions cleared and a false
// result. EndSearch has to run before the new search is set up, since it frees the old one along
// with m_pSearchList.
bool CPathFollower::StartPathSearch() {
    DeleteProbeRecord();
    const CMovedObjectType* type = static_cast<const CMovedObjectType*>(m_pType);
    if (type && type->m_pStand && m_pActAnim != type->m_pStand)
        SetAnimation(type->m_pStand);
    EndSearch();
    CPathSearch* s = new CPathSearch(g_pCLHolder);
    CPathTree& tree = s->m_Tree;
    CPathNode* root = tree.MakeRoot(m_fPosX, m_fPosY, static_cast<uint8_t>(GetDirection() & 0x0f));
    s->SetBest(root, root->m_fX, root->m_fY, DirOf(root), 0.0f);
    s->m_fStartX = m_fPosX;
    s->m_fStartY = m_fPosY;
    m_pSearchList = nullptr;

    CAction_Go* go = FrontGoAction(this);
    CAction_GoNearest* nearest = FrontGoNearestAction(this);
    if (go && go->m_iReverse != 1) {
        const bool second = (go->m_iFlags & MoveUseSecondPoint) != 0;
        // These refer into the move itself: when a blocked target is replaced by a free point, the
        // Go is changed too and aims at the same place as the search.
        double& ax = second ? go->m_dX2 : go->m_dX;
        double& ay = second ? go->m_dY2 : go->m_dY;
        SPathTarget t{static_cast<float>(ax), static_cast<float>(ay), kNoArrivalDir, 0};
        float fx, fy;
        if (IsTargetBlockedByStatic(t.fX, t.fY) && FindFreePointNear(t.fX, t.fY, &fx, &fy)) {
            t.fX = fx;
            t.fY = fy;
            ax = fx;
            ay = fy;
            s->m_bTargetMoved = 1;
        }
        tree.SetTargets(&t, 1);
        s->m_Queue.PushBack(root);
    } else if (nearest && nearest->m_iCount > 0) {
        root->m_cTags |= kTagSplit;
        std::vector<SPathTarget> targets;
        for (int i = 0; i < nearest->m_iCount; ++i) {
            const SGoNearestPoint& p = nearest->m_pPoints[i];
            targets.push_back(SPathTarget{p.fX, p.fY, p.iHeading, p.cFlag});
        }
        // Blocked points are erased while others remain, and i stays put because the next one
        // slides into its slot. The last one is not erased but moved to a free point, or kept
        // where it is if there is none, so at least one target reaches SplitTargets.
        for (size_t i = 0; i < targets.size();) {
            if (!IsTargetBlockedByStatic(targets[i].fX, targets[i].fY)) {
                ++i;
                continue;
            }
            if (targets.size() == 1) {
                float fx, fy;
                if (FindFreePointNear(targets[0].fX, targets[0].fY, &fx, &fy)) {
                    targets[0].fX = fx;
                    targets[0].fY = fy;
                    s->m_bTargetMoved = 1;
                }
                break;
            }
            targets.erase(targets.begin() + static_cast<long>(i));
        }
        // Units standing on every point (rescuers beside a casualty, say) would leave no
        // way there: each point moves to the nearest free place beside it. A road leg's
        // points are the road's and stay.
        // A point another unit stands on, while one beside it is free, is no target: the
        // way to it ends against that unit and the search gave up before trying the free one
        // (a paramedic sent to a casualty whose doctor kneels on the nearer side).
        if (!IsRoadLegMove(nearest) && targets.size() > 1) {
            std::vector<SPathTarget> free;
            for (const SPathTarget& t : targets)
                if (!IsTargetTakenByUnit(*this, t.fX, t.fY))
                    free.push_back(t);
            // If all points are taken the list stays whole, and the block below moves them
            // instead.
            if (!free.empty() && free.size() < targets.size())
                targets = free;
        }
        if (!IsRoadLegMove(nearest) && std::all_of(targets.begin(), targets.end(), [this](const SPathTarget& t) {
                return IsTargetTakenByUnit(*this, t.fX, t.fY);
            })) {
            for (SPathTarget& t : targets) {
                float fx, fy;
                if (FindFreePointNear(t.fX, t.fY, &fx, &fy)) {
                    t.fX = fx;
                    t.fY = fy;
                    s->m_bTargetMoved = 1;
                }
            }
        }
        MoveTargetToFront(targets.data(), static_cast<int>(targets.size()), m_fPosX, m_fPosY);
        // SplitTargets reads the targets from the tree, so they must be set first.
        tree.SetTargets(targets.data(), static_cast<int32_t>(targets.size()));
        SplitTargets(tree, s->m_Queue, root, 0, tree.m_iTargetCount);
    } else {
        delete s;
        ClearActions();
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
        return false;
    }
    m_pSearch = s;
    m_cMoveFlags = static_cast<uint8_t>((m_cMoveFlags & kMoveFollowsPath) | kMoveMoving | kMoveSearching);
    return true;
}

// Starts a search if none is running, then expands nodes until an answer comes or this call's
// share is used up; tree and queue stay in m_pSearch, and the next call goes on from there. True
// does not promise a path: it is also returned while the search is still running and when the
// queue ran dry with no way found.
bool CPathFollower::FindPath() {
    if (!(m_cMoveFlags & kMoveSearching) || !m_pSearch) {
        if (!StartPathSearch())
            return false;
    }
    const int movers = CountSearchingUnits();
    if (movers <= 0) {
        ClearActions();
        EndSearch();
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
        return false;
    }
    // The budget is shared among the searching units, and max leaves each at least one expansion
    // however many there are.
    int budget = std::max(1, kSearchBudgetPerTick / movers);

    // The search borrows the ring; it is put back when the call ends.
    SWaypoint ring[kWaypointCount];
    for (int i = 0; i < kWaypointCount; ++i)
        ring[i] = m_Waypoints[i];
    const int32_t write = m_iWaypointWrite, read = m_iWaypointRead;
    auto putRingBack = [&] { SetWaypoints(ring, write, read); };

    CPathSearch* s = m_pSearch;
    CPathTree& tree = s->m_Tree;
    CNodeQueue& queue = s->m_Queue;
    for (;;) {
        CPathNode* node = queue.PopFront();
        int answer = kSearchGoOn;
        if (node) {
            if (!(node->m_cDir & kNodeDirUndecided) && !node->m_pFirst &&
                (!node->m_pSecond || (node->m_iKind & kNodeDetour)) && !(node->m_iKind & kNodeFinalTurn)) {
                // Every waypoint first tries to go straight to its target.
                const SPathTarget& t = tree.TargetOf(node);
                CPathNode* child =
                    AddChildTakingCorners(tree, node, t.fX, t.fY, kNodeDirUndecided, 0, 0, node->m_iTarget);
                // The detour moves to the child together with its parent link and its flag, so
                // that only one of the two nodes owns that subtree.
                if (!(node->m_cTags & kTagCircumvention) && (node->m_iKind & kNodeDetour)) {
                    child->m_pSecond = node->m_pSecond;
                    if (child->m_pSecond)
                        child->m_pSecond->m_pParent = child;
                    node->m_pSecond = nullptr;
                    child->m_iKind |= kNodeDetour;
                    child->m_cTags |= kTagCircumvention;
                    node->m_iKind &= ~kNodeDetour;
                }
                node = child;
            }
            answer = SearchPath(node, &tree, &queue);
            // The ring is put back after SearchPath and not within it, because SearchPath reads
            // the probe's entries to find the pose before an obstacle.
            putRingBack();
            // Past kMaxExpansions the queue is emptied, which sends the switch below down the same
            // road as a queue that ran dry: the best node so far decides.
            if (answer == kSearchGoOn && ++s->m_iExpansions > kMaxExpansions)
                queue.Clear();
        }
        switch (answer) {
        case kSearchGoOn:
            if (!queue.IsEmpty()) {
                // While a circumvention is under way, expansions cost no budget and the call does
                // not stop, so the record in m_pProbeBuffer and the node waiting at the front of
                // the queue stay together.
                if (!m_pProbeBuffer && --budget <= 0)
                    return true;
                continue;
            }
            // The open queue ran dry: no way, unless the best node makes a partial path.
            if (IsRoadLegMove(GetFrontAction())) {
                EndRoadLeg();
                return false;
            } else {
                CPathNode* best = tree.m_bWatchedDeleted ? nullptr : s->Best();
                // A best place still at the start would give a path of no length, so it counts as
                // no way. Exact comparison works because the root and the start are both copied
                // from the mover's position.
                if (!best || best->IsSplit() || (s->m_fBestX == s->m_fStartX && s->m_fBestY == s->m_fStartY)) {
                    FinishAction();
                    DropFlaggedMoves();
                    m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
                } else {
                    // The best place can be where a probe was stopped and not the node's own
                    // point, so a child is made there to end the path.
                    CPathNode* partial = AddTargetChild(tree, best, s->m_fBestX, s->m_fBestY, s->m_cBestDir,
                                                        kNodeSecondPoint, best->m_iTarget, s->m_fStartX, s->m_fStartY);
                    s->m_bTargetMoved = 1;
                    QueuePathMoves(partial, 1);
                }
            }
            EndSearch();
            return true;
        default:
            return EndSearchWith(answer, node);
        }
    }
}

// Turns an answer of SearchPath into queued moves and ends the search. The moves come before
// EndSearch, because QueuePathMoves reads the tree that EndSearch deletes. An answer without a
// case of its own, such as kSearchRoadLeg, just ends the search.
bool CPathFollower::EndSearchWith(int answer, CPathNode* node) {
    CPathSearch* s = m_pSearch;
    if (!s)
        return false;
    CPathTree& tree = s->m_Tree;
    CNodeQueue& queue = s->m_Queue;
    switch (answer) {
    case kSearchReached:
        QueuePathMoves(node, 0);
        break;
    case kSearchFailed:
        FinishAction();
        EndSearch();
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving);
        return false;
    case kSearchUseBest: {
        s->m_bTargetMoved = 1;
        CPathNode* best = tree.m_bWatchedDeleted ? nullptr : s->Best();
        bool useBest = best && !best->IsSplit() && !(s->m_fBestX == s->m_fStartX && s->m_fBestY == s->m_fStartY);
        // When both nodes have a parent, the best one must be strictly closer to its target than
        // the other is to its own; at equal distance the node from the answer is used.
        if (useBest && best->m_pParent && node->m_pParent) {
            const float db = TargetDistance(tree, best, s->m_fBestX, s->m_fBestY);
            const float dn = TargetDistance(tree, node, node->m_fX, node->m_fY);
            useBest = db < dn;
        }
        if (useBest)
            QueuePathMoves(AddTargetChild(tree, best, s->m_fBestX, s->m_fBestY, s->m_cBestDir, kNodeSecondPoint,
                                          best->m_iTarget, s->m_fStartX, s->m_fStartY),
                           1);
        else
            QueuePathMoves(node, 0);
        break;
    }
    case kSearchQueueNext: {
        // The road route gave way: its lists go (the route state stays), and the next
        // waiting node is the path.
        if (m_pRoute) {
            DeletePathList(m_pRoute->m_pDriveList);
            DeletePathList(m_pRoute->m_pMirrorList);
            m_pRoute->m_pDriveList = m_pRoute->m_pMirrorList = nullptr;
        }
        if (CPathNode* next = queue.PopFront())
            QueuePathMoves(next, 0);
        break;
    }
    case kSearchTargetMoved:
        if (IsRoadLegMove(GetFrontAction())) {
            EndRoadLeg();
            return false;
        }
        s->m_bTargetMoved = 1;
        QueuePathMoves(node, 0);
        break;
    case kSearchPartial: {
        // OverNodeLimit pushed the end of the partial path to the front, so that is the node that
        // comes out here.
        CPathNode* head = queue.PopFront();
        if (IsRoadLegMove(GetFrontAction())) {
            EndRoadLeg();
            return false;
        }
        if (head)
            QueuePathMoves(head, 0);
        EndSearch();
        // Must follow EndSearch, which clears this flag.
        m_cMoveFlags |= kMoveFollowsPath;
        return true;
    }
    default:
        break;
    }
    EndSearch();
    return true;
}

// Expands one node: probes the way from its parent's pose to its point and answers how FindPath
// goes on. A free way queues the node for further growth or, at the target, finishes the path. A
// plain obstacle moves the node back and hangs a chain of corners on it for each way round. A
// circumvention is passed to OnCircumvention.
int CPathFollower::SearchPath(CPathNode* node, CPathTree* treePtr, CNodeQueue* queuePtr) {
    CPathTree& tree = *treePtr;
    CNodeQueue& queue = *queuePtr;
    CPathSearch& s = *m_pSearch;
    CPathNode* parent = node->m_pParent;
    if (!parent)
        return PruneAnswer(tree, node);
    const SPathTarget& target = tree.TargetOf(node);
    const int L = LookAheadCount(this);

    // Turn compensation of cars: the node moves by what the turn toward it displaces.
    if (m_iKind == 3 && (node->m_cTags & kTagTurnPending) && !(node->m_iKind & kNodeCompensated) &&
        !(node->m_cTags & kTagCircumvention)) {
        const int d = GetDirectionFromTo(parent->m_fX, parent->m_fY, node->m_fX, node->m_fY);
        float dx = 0.0f, dy = 0.0f;
        GetTurnDisplacement(d, &dx, &dy, DirOf(parent), parent->m_fX, parent->m_fY, node->m_fX, node->m_fY, false);
        if (d == 2 || d == 6 || d == 10 || d == 14) {
            node->m_fX += dy;
            node->m_fY += dx;
        } else if ((d >= 3 && d <= 5) || (d >= 11 && d <= 13)) {
            node->m_fY += dy;
        } else {
            node->m_fX += dx;
        }
        node->m_iKind |= kNodeCompensated;
    }

    // A final turn at the target, one step at a time.
    if (node->m_iKind & kNodeFinalTurn) {
        int c = DirOf(parent);
        const int want = DirOf(node);
        // Each heading on the way is tested in place. A blocked one ends this branch, since
        // nothing is pushed, but other nodes may go on and this one can still become the best with
        // its parent's heading.
        while (c != want) {
            c = TurnOneStep(c, want);
            int16_t edge = -1;
            uint8_t kind = 0;
            if (QueryCollision(0x12, node->m_fX, node->m_fY, c, &edge, &kind, nullptr) || kind) {
                if (!ApplyBestRule(s, node, node->m_fX, node->m_fY, DirOf(parent),
                                   [node] { return PathLengthToRoot(node); }))
                    return kSearchFailed;
                return kSearchGoOn;
            }
        }
        return kSearchReached;
    }

    // The probe from the parent's pose, by direction and, when that fails, by angle.
    const bool hadRecord = m_pProbeBuffer != nullptr;
    SProbeResult r;
    bool ok = ProbeMove(parent->m_fX, parent->m_fY, DirOf(parent), node->m_fX, node->m_fY, &r, false);
    if (!ok && !hadRecord) {
        // The second probe uses the same ring and record as the first, so both are set aside; with
        // m_pProbeBuffer null it starts afresh.
        SWaypoint ring[kWaypointCount];
        for (int i = 0; i < kWaypointCount; ++i)
            ring[i] = m_Waypoints[i];
        const int32_t write = m_iWaypointWrite, read = m_iWaypointRead;
        CStepProbe* first = m_pProbeBuffer;
        m_pProbeBuffer = nullptr;
        SProbeResult r2;
        const bool ok2 = ProbeMove(parent->m_fX, parent->m_fY, DirOf(parent), node->m_fX, node->m_fY, &r2, true);
        CStepProbe* second = m_pProbeBuffer;
        auto cornerKnown = [&](const SProbeResult& p) {
            return p.pHandle && *p.pHandle && HasCornerNear(node->m_pCorners, *p.pHandle, p.sEdge, p.fX, p.fY);
        };
        // The angle probe wins if it succeeds, if it alone left a record to go on from, or if the
        // first one ran into a corner already known to this node and it did not. Otherwise its
        // record is deleted and the first one's record and ring return, since the ring is read
        // again below.
        if (ok2 || (second && !first) || (cornerKnown(r) && !cornerKnown(r2))) {
            delete first;
            r = r2;
            ok = ok2;
            node->m_iKind |= kNodeByAngle;
        } else {
            DeleteProbeRecord();
            m_pProbeBuffer = first;
            SetWaypoints(ring, write, read);
        }
    }

    if (ok) {
        // This also clears the undecided bit. A childless node popped again later thus gets a
        // child straight toward its target in FindPath.
        node->m_cDir = static_cast<uint8_t>((node->m_cDir & kNodeDirSplit) | (r.cDir & 0x0f));
        if (node->m_fX != target.fX || node->m_fY != target.fY) {
            if (!ApplyBestRule(s, node, node->m_fX, node->m_fY, DirOf(node), [node] { return PathLengthToRoot(node); }))
                return kSearchFailed;
            // In a corner chain the next corner already hangs on the node as its first child and
            // is queued; the last corner queues itself.
            queue.PushBack(node->m_pFirst ? node->m_pFirst : node);
            if ((node->m_pFirst || node->m_pSecond) && tree.m_pStore) {
                tree.m_pStore->ReleaseChain(node->m_pCorners);
                node->m_pCorners = nullptr;
            }
            return kSearchGoOn;
        }
        if (node->m_pFirst || node->m_pSecond)
            return kSearchFailed;
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveFollowsPath);
        if ((target.iDir & kNoArrivalDir) || (node->m_iKind & kNodeFinalTurn))
            return kSearchReached;
        CPathNode* turn = AddFirstChild(tree, node, node->m_fX, node->m_fY, static_cast<uint8_t>(target.iDir & 0x0f), 0,
                                        kNodeFinalTurn | (node->m_iKind & kNodeByAngle), node->m_iTarget);
        // Goes to the front so that the turn is tested next, before other branches are grown.
        queue.PushFront(turn);
        return kSearchGoOn;
    }

    if (r.cKind & 0x40)
        return OnCircumvention(node, r);

    // A plain obstacle.
    if (CAction_Go* go = FrontGoAction(this)) {
        // Only the way to the Go's own target may switch to the road route, and only once: the
        // flag keeps a refused FollowRouteLeg from being asked again.
        if (go->m_iReverse == 0 && static_cast<float>(go->m_dX) == node->m_fX &&
            static_cast<float>(go->m_dY) == node->m_fY && (go->m_iFlags & MoveChained) &&
            !(go->m_iFlags & kMoveRoadLegTried)) {
            if (FollowRouteLeg(r.fX, r.fY))
                return kSearchRoadLeg;
            go->m_iFlags |= kMoveRoadLegTried;
        }
    }
    // The node's point was not reached, so the length runs to the parent and from there to where
    // the probe stopped.
    const auto reachedLength = [parent, &r] {
        return PathLengthToRoot(parent) + DistanceXY(parent->m_fX, parent->m_fY, r.fX, r.fY);
    };
    if (!ApplyBestRule(s, node, r.fX, r.fY, static_cast<uint8_t>(r.cDir & 0x0f), reachedLength))
        return kSearchFailed;
    CBaseObject* obstacle = r.pHandle ? *r.pHandle : nullptr;
    if (!obstacle || r.sEdge < 0)
        return PruneAnswer(tree, node);
    // Without the corner store no way round can be recorded.
    CCLHolder* store = tree.m_pStore;
    if (!store)
        return kSearchFailed;
    // A corner met before, by this node or elsewhere in the search, is not rounded again;
    // otherwise obstacles could send nodes back and forth until the expansion limit.
    if (HasCornerNear(node->m_pCorners, obstacle, r.sEdge, r.fX, r.fY) || s.HasMetCorner(obstacle, r.sEdge, r.fX, r.fY))
        return PruneAnswer(tree, node);
    // The hit is noted in three places: the node's own chain, released below once the new nodes
    // exist; m_pSearchList, which EndSearch releases; and m_MetCorners for the test above.
    node->m_pCorners = store->NewCorner(0, r.sEdge, obstacle, node->m_pCorners, r.fX, r.fY);
    InitCornerNode(r.sEdge, node->m_pCorners, obstacle, node->m_pCorners->m_pChainNext, r.fX, r.fY);
    m_pSearchList = store->NewCorner(node->m_pCorners->m_cLongEdge, r.sEdge, obstacle, m_pSearchList, r.fX, r.fY);
    s.m_MetCorners.push_back({obstacle, r.sEdge, r.fX, r.fY});

    // The corners are chosen for all targets at once by their mean: (10, 20) and (30, 60) give
    // (20, 40).
    float meanX = 0.0f, meanY = 0.0f;
    for (int i = 0; i < tree.m_iTargetCount; ++i) {
        meanX += tree.m_pTargets[i].fX;
        meanY += tree.m_pTargets[i].fY;
    }
    if (tree.m_iTargetCount > 0) {
        meanX /= static_cast<float>(tree.m_iTargetCount);
        meanY /= static_cast<float>(tree.m_iTargetCount);
    }
    SCornerPoint left[3], right[3];
    int leftCount = 0, rightCount = 0;
    GetCornerWaypoints(obstacle, r.sEdge, r.cKind, meanX, meanY, left, &leftCount, right, &rightCount);

    if (node->m_pFirst)
        DeleteSubtree(tree, node->m_pFirst);
    if (node->m_pSecond)
        DeleteSubtree(tree, node->m_pSecond);
    // The node becomes the place where the two ways part, short of the obstacle: L entries behind
    // the write index, wrapped because the difference can be negative (write 3 and L 10 give -7).
    // With a read index below L the parent's pose is taken instead.
    if (m_iWaypointRead < L) {
        node->m_fX = parent->m_fX;
        node->m_fY = parent->m_fY;
        node->m_cDir = DirOf(parent);
    } else {
        const SWaypoint& back = m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(m_iWaypointWrite - L))];
        node->m_fX = back.fX;
        node->m_fY = back.fY;
        node->m_cDir = static_cast<uint8_t>(back.cDir & 0x0f);
    }
    // Hangs the points one below the other, so that each is reached from the one before. Only the
    // first point of the right chain takes the second slot. The head is returned and is the one
    // that gets queued; the others follow through m_pFirst. No points give null.
    auto chain = [&](const SCornerPoint* pts, int count, bool secondSlot) -> CPathNode* {
        CPathNode* head = nullptr;
        CPathNode* at = node;
        for (int i = 0; i < count; ++i) {
            const uint8_t tags = static_cast<uint8_t>(kTagCircumvention | pts[i].cFlag);
            const float x = pts[i].sX, y = pts[i].sY;
            at = (i == 0 && secondSlot) ? AddSecondChild(tree, at, x, y, kNodeDirUndecided, tags, 0, node->m_iTarget)
                                        : AddFirstChild(tree, at, x, y, kNodeDirUndecided, tags, 0, node->m_iTarget);
            if (i == 0)
                head = at;
        }
        return head;
    };
    CPathNode* leftHead = chain(left, leftCount, false);
    CPathNode* rightHead = chain(right, rightCount, true);
    store->ReleaseChain(node->m_pCorners);
    node->m_pCorners = nullptr;
    if (!leftHead && !rightHead)
        return PruneAnswer(tree, node);

    if (tree.m_iLiveNodes <= kMaxLiveNodes) {
        if (leftHead)
            queue.PushBack(leftHead);
        if (rightHead)
            queue.PushBack(rightHead);
        return kSearchGoOn;
    }
    return OverNodeLimit(node);
}

int CPathFollower::OverNodeLimit(CPathNode* node) {
    CPathTree& tree = m_pSearch->m_Tree;
    CNodeQueue& queue = m_pSearch->m_Queue;
    // A circumvention under way belongs to the node: it does not go on elsewhere.
    DeleteProbeRecord();
    // While other branches are left, giving up this one is enough to let the search go on.
    if (!IsSoleBranch(node))
        return PruneAnswer(tree, node);
    // Too many nodes on the only branch: the nearest plain waypoint above ends a
    // partial path, unless an earlier partial path got as close.
    CPathNode* stop = node;
    while (stop && (BaseKind(stop->m_iKind) != kNodePlain || stop->IsSplit()))
        stop = stop->m_pParent;
    if (!stop)
        return kSearchFailed;
    const float dist = TargetDistance(tree, stop, stop->m_fX, stop->m_fY);
    if ((m_cMoveFlags & kMoveFollowsPath) && !(dist < m_fSearchBound)) {
        m_cMoveFlags &= static_cast<uint8_t>(~kMoveFollowsPath);
        return kSearchFailed;
    }
    m_fSearchBound = dist;
    m_cMoveFlags |= kMoveFollowsPath;
    queue.PushFront(stop);
    return kSearchPartial;
}

// next has to be true when m_pProbeBuffer holds a record for this node: the record is shared by
// the whole search, so the next node popped must be the one it belongs to.
int CPathFollower::ApplyNodeCountRule(CPathNode* node, bool next) {
    CPathSearch& s = *m_pSearch;
    if (s.m_Tree.m_iLiveNodes > kMaxLiveNodes)
        return OverNodeLimit(node);
    if (next)
        s.m_Queue.PushFront(node);
    else
        s.m_Queue.PushBack(node);
    return kSearchGoOn;
}

// Rewrites the tree by the code the probe reported. In most cases InsertParent puts the reported
// pose between the parent and the node, and the node is queued again to be tried from there. The
// record in m_pProbeBuffer goes on only for an accepted kProbeUnderWay; kProbeGaveUp builds a new
// one, and the other cases delete it.
int CPathFollower::OnCircumvention(CPathNode* node, const SProbeResult& r) {
    CPathSearch& s = *m_pSearch;
    CPathTree& tree = s.m_Tree;
    const uint8_t dir = static_cast<uint8_t>(r.cDir & 0x0f);
    switch (r.iCode) {
    case kProbeUnderWay: {
        // The circumvention goes on from the point it reported: that point becomes a
        // circumvention node carrying the node's point as its detour, and the node is
        // tried from there next, the record going on.
        if (IsCircumventionRepeat(node, r.fX, r.fY, dir)) {
            DeleteProbeRecord();
            return PruneAnswer(tree, node);
        }
        CPathNode* way = InsertParent(tree, node, r.fX, r.fY, dir, kNodeCircumvent | kNodeDetour);
        way->m_cTags |= kTagCircumvention;
        AddSecondChild(tree, way, node->m_fX, node->m_fY, kNodeDirUndecided, kTagCircumvention, kNodePlain,
                       node->m_iTarget);
        return ApplyNodeCountRule(node, true);
    }
    case kProbeCircling: {
        // Circling round a free target: a seek step puts the mover where the circle
        // closed, and it backs onto the node's point from there.
        DeleteProbeRecord();
        CPathNode* circle = InsertParent(tree, node, r.fX, r.fY, dir, kNodeCircled);
        circle->m_cTags |= kTagCircumvention;
        CPathNode* back = InsertParent(tree, node, node->m_fX, node->m_fY, dir, kNodeBacking);
        back->m_cTags |= kTagCircumvention;
        return ApplyNodeCountRule(node, true);
    }
    case kProbeGaveUp: {
        // The circumvention gave up: the circumvention nodes above the node up to the
        // best one go, and a new circumvention in search mode starts at the parent.
        DeleteProbeRecord();
        // The loop stops at the best node, at a split and at the root, so the tree keeps its
        // branching and the best rule its reference.
        while (node->m_pParent && node->m_pParent != s.Best() && node->m_pParent->m_pParent &&
               (node->m_pParent->m_cTags & kTagCircumvention) && !node->m_pParent->IsSplit())
            DeleteParentOnly(tree, node);
        const CPathNode* parent = node->m_pParent;
        if (!parent)
            return PruneAnswer(tree, node);
        // Hands the next probe a ready-made record that starts at the parent's pose and aims at
        // the node's point. SearchPath then finds a record and skips the try by angle.
        CStepProbe* record = new CStepProbe;
        record->fStartX = record->fX = parent->m_fX;
        record->fStartY = record->fY = parent->m_fY;
        record->cDir = record->cBaseDir = DirOf(parent);
        record->fTargetX = node->m_fX;
        record->fTargetY = node->m_fY;
        record->cWantDir = static_cast<uint8_t>(WantedDirection(DirOf(parent), parent->m_fX, parent->m_fY, node->m_fX,
                                                                node->m_fY, (node->m_iKind & kNodeByAngle) != 0));
        record->iPhase = 2;
        record->cFlags = kProbeSearchMode;
        m_pProbeBuffer = record;
        return ApplyNodeCountRule(node, true);
    }
    case kProbeStraight:
    case kProbeStraightCounted:
    case kProbeBacked:
    case kProbeSlid:
    case kProbeSlidBacked: {
        // QueuePathMoves later turns this kind into the move: backing into a reversed Go, sliding
        // into a segment, straight into a Go that checks its heading.
        const int32_t kind = r.iCode == kProbeBacked                                  ? kNodeBacking
                             : (r.iCode == kProbeSlid || r.iCode == kProbeSlidBacked) ? kNodeSliding
                                                                                      : kNodeStraight;
        DeleteProbeRecord();
        // The pose the new node would have, already passed on this branch: a loop.
        if (IsCircumventionRepeat(node, r.fX, r.fY, r.cSecondDir))
            return PruneAnswer(tree, node);
        CPathNode* way = InsertParentWithSweep(tree, node, r.fX, r.fY, r.cSecondDir & 0x0f, kind, r.cSweepDir);
        way->m_cTags |= kTagCircumvention;
        return ApplyNodeCountRule(node, false);
    }
    default:
        // No way (or a dropped circumvention).
        DeleteProbeRecord();
        return PruneAnswer(tree, node);
    }
}

// Walks up to the root and compares place and heading exactly. Only nodes tagged as circumvention
// count, so coming by a plain waypoint again is not taken for a loop.
bool CPathFollower::IsCircumventionRepeat(const CPathNode* node, float x, float y, uint8_t dir) const {
    for (const CPathNode* n = node->m_pParent; n; n = n->m_pParent) {
        if ((n->m_cTags & kTagCircumvention) && n->m_fX == x && n->m_fY == y && DirOf(n) == (dir & 0x0f))
            return true;
    }
    return false;
}

// Can be called with no search running. m_pSearchList goes back to the holder or, when there is
// none, is deleted node by node. kMoveMoving is left alone: callers that stop the mover clear it
// themselves.
void CPathFollower::EndSearch() {
    if (g_pCLHolder) {
        g_pCLHolder->ReleaseChain(m_pSearchList);
    } else {
        while (m_pSearchList) {
            CCornerNode* next = m_pSearchList->m_pChainNext;
            delete m_pSearchList;
            m_pSearchList = next;
        }
    }
    m_pSearchList = nullptr;
    delete m_pSearch;
    m_pSearch = nullptr;
    DeleteProbeRecord();
    m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveFollowsPath | kMoveSearching));
}
