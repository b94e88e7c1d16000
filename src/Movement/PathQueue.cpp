/*
 * Turns the result of a path search into queued moves and gives the search two geometric helpers.
 * QueuePathMoves walks from the end node up to the root, puts the points in travel order, runs
 * RemovePathLoops over them and queues moves from the end of the path back to its start, the kind
 * bits of a node choosing the move. GetCornerWaypoints offers up to three points for each way
 * round an obstacle, and GetTurnDisplacement sums how far the mover shifts while it turns.
 */
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveActions.h"
#include "Action/Actions/MoveQueue.h"
#include "Movement/Direction.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathFollower.h"
#include "Movement/PathSearch.h"
#include "World/MovedObjectType.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The heading sits in the low four bits, 0 to 15; -1 stands for one that was not decided.
int HeadingOf(const SPathPoint& p) { return (p.cDir & kNodeDirUndecided) ? -1 : (p.cDir & 0x0f); }

int32_t FlagByte(int32_t kind) {
    return ((kind & kNodeFlag6) ? 0x40 : 0) | ((kind & kNodeByAngle) ? MoveStraightLine : 0);
}

} // namespace

// Plays the turn through on local coordinates: each TurnOneStep is followed by one step of
// movement, and the shifts are added up. The mover itself stays where it is. Equal directions give
// 0, 0, and the guard of 16, one full circle, ends the loop if the wanted direction is not met.
void CPathFollower::GetTurnDisplacement(int wanted, float* dx, float* dy, int dir, float x, float y, float tx, float ty,
                                        bool byPoint) const {
    *dx = 0.0f;
    *dy = 0.0f;
    int c = WrapDirection(static_cast<int8_t>(dir));
    const int w = WrapDirection(static_cast<int8_t>(wanted));
    float px = x, py = y;
    for (int guard = 0; c != w && guard < 16; ++guard) {
        c = TurnOneStep(c, w);
        const float ox = px, oy = py;
        if (byPoint)
            StepTowardPoint(1, &px, &py, tx, ty);
        else
            StepAlongDirection(1, c, &px, &py);
        *dx += px - ox;
        *dy += py - oy;
    }
}

// Both counts are set to 0 first, so an obstacle without a polygon of at least three corners gives
// no points. left and right must each have room for three.
void CPathFollower::GetCornerWaypoints(CBaseObject* obstacle, int edge, uint8_t queryKind, float meanX, float meanY,
                                       SCornerPoint* left, int* leftCount, SCornerPoint* right, int* rightCount) {
    *leftCount = 0;
    *rightCount = 0;
    bool inside = false;
    const CFloorPolygon* poly = ObstaclePolygon(obstacle, queryKind, &inside);
    if (!poly || poly->m_iCount < 3)
        return;
    const int n = poly->m_iCount;
    const CMovedObjectType* type = static_cast<const CMovedObjectType*>(m_pType);
    // Half the mover's outer size plus 2 units is the clearance from the corner: an outer width of
    // 21 gives 10 + 2 = 12, and a mover without a type gets 2.
    const int a = (type ? type->m_iOuterW : 0) / 2 + 2;
    const int b = (type ? type->m_iOuterH : 0) / 2 + 2;
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    auto point = [&](int corner, float* x, float* y) {
        int ix = 0, iy = 0;
        if (!poly->GetCornerPoint(&ix, &iy, wrap(corner), a, b, inside))
            return false;
        *x = static_cast<float>(ix);
        *y = static_cast<float>(iy);
        return true;
    };
    const int nearestEdge = poly->FindNearestEdge(static_cast<int>(meanX), static_cast<int>(meanY));
    const float width = static_cast<float>(WorldPixelWidth()), height = static_cast<float>(WorldPixelHeight());
    auto fill = [&](int c0, int c1, int c2, int sideEdge, SCornerPoint* out, int* count) {
        float x0, y0, x1, y1;
        if (!point(c0, &x0, &y0) || !point(c1, &x1, &y1))
            return;
        SCornerPoint pts[3];
        int k = 0;
        pts[k++] = SCornerPoint{static_cast<int16_t>(x0), static_cast<int16_t>(y0), 0};
        pts[k++] = SCornerPoint{static_cast<int16_t>(x1), static_cast<int16_t>(y1), kTagTurnPending};
        // Measures the angle between the side just walked and the way from its end to the mean
        // target. Above 90 degrees the target lies back behind that corner, so a third one is
        // needed: for a side from (0, 0) to (10, 0) and a target at (5, 20) the dot product is -5
        // * 10 = -50, an obtuse angle. A target nearest to the side just walked needs no third
        // corner.
        const float angle = static_cast<float>(GetAngleBetween(meanX - x1, meanY - y1, x1 - x0, y1 - y0));
        float x2, y2;
        if (angle > 90.0f && nearestEdge != wrap(sideEdge) && point(c2, &x2, &y2))
            pts[k++] = SCornerPoint{static_cast<int16_t>(x2), static_cast<int16_t>(y2), kTagTurnPending};
        for (int i = 0; i < k; ++i) {
            // A point off the map ends the chain, because the points after it are reached by way
            // of it.
            if (pts[i].sX < 0 || pts[i].sY < 0 || pts[i].sX > width || pts[i].sY > height)
                break;
            out[(*count)++] = pts[i];
        }
    };
    // With 4 corners and edge 0 hit, left takes corners 0, 3, 2 and right takes 1, 2, 3; wrap
    // turns the -1 and -2 into 3 and 2.
    fill(edge, edge - 1, edge - 2, edge - 1, left, leftCount);
    fill(edge + 1, edge + 2, edge + 3, edge + 1, right, rightCount);
}

void CPathFollower::QueuePathMoves(CPathNode* node, int mode) {
    if (!node || node->IsSplit() || !m_pSearch)
        return;
    CPathSearch& s = *m_pSearch;
    std::vector<SPathPoint> points;
    // The parent links lead from the end to the root, so the points are reversed below and
    // points[0] is the pose the search started from.
    for (const CPathNode* n = node; n; n = n->m_pParent) {
        // A circumvention node goes to its own point facing the detour it carries.
        const CPathNode* detour = (n->m_iKind & kNodeCircumvent) && (n->m_iKind & kNodeDetour) ? n->m_pSecond : nullptr;
        const float x2 = detour ? detour->m_fX : n->m_fX2, y2 = detour ? detour->m_fY : n->m_fY2;
        points.push_back(
            SPathPoint{n->m_fX, n->m_fY, n->m_cDir, n->m_cTags, n->m_iKind, x2, y2, n->m_cSweepDir, false});
    }
    std::reverse(points.begin(), points.end());
    int count = static_cast<int>(points.size());
    RemovePathLoops(points.data(), &count, m_iKind == 3);
    if (s.m_bTargetMoved && TrimPathEnd(points.data(), &count))
        FreeSearch();
    const SPathTarget target = s.m_Tree.TargetOf(node);

    CAction_Go* go = FrontGoAction(this);
    CAction_GoNearest* nearest = FrontGoNearestAction(this);
    if (go && go->m_iReverse == 1)
        go = nullptr;
    if (!go && !nearest)
        return;
    SMoveTarget follow;
    bool faceFirst = false;
    if (go) {
        // Copied now, because FinishAction below can end the front move these come from.
        follow = go->m_Target;
        faceFirst = go->m_iReverse == 0 && (go->m_iFlags & MoveChained);
    }
    const bool roadLeg = nearest && (nearest->m_iFlags & MoveChained);
    // On a partial path OverNodeLimit has set kMoveFollowsPath, and the front move is not
    // finished: the mover is not at its target when the queued points are done.
    if (!(m_cMoveFlags & kMoveFollowsPath)) {
        FinishAction();
        m_cMoveFlags |= kMoveMoving;
    }
    if (roadLeg)
        RequeueRouteMove();

    int i = count - 1;
    const SPathPoint& last = points[i];
    const int32_t lastKind = BaseKind(last.iKind);
    auto queueMode = [](const SPathPoint& p) { return (p.iKind & kNodeQueueMode2) ? 2 : 1; };
    if (lastKind == kNodeShortcut) {
        QueueSeekAction(this, queueMode(last), last.fX, last.fY, target.iDir & kNoArrivalDir ? -1 : target.iDir,
                        MoveMachineMade, follow);
    } else if (count > 1) {
        const int32_t y = FlagByte(last.iKind) | MoveMachineMade;
        if (mode == 1 || s.m_bTargetMoved) {
            if (lastKind == kNodeSecondPoint)
                QueueGoAction(this, queueMode(last), last.fX2, last.fY2, HeadingOf(last), 0, y | MoveUseSecondPoint,
                              last.fX, last.fY, follow);
            else
                QueueGoAction(this, queueMode(last), last.fX, last.fY, HeadingOf(last), 0, y, 0.0, 0.0, follow);
        } else {
            // With an arrival heading the turn is queued by itself and the Go takes the point
            // before it. For four points, points[3] gives the turn, points[2] the Go, and the loop
            // below is left with points[1].
            if (!(target.iDir & kNoArrivalDir) && !(m_cMoveFlags & kMoveFollowsPath) && lastKind == kNodeFinalTurn &&
                i > 1) {
                QueueTurnAction(this, queueMode(last), last.fX, last.fY, target.iDir, 1, y);
                --i;
            }
            const SPathPoint& p = points[i];
            QueueGoAction(this, queueMode(p), p.fX, p.fY, HeadingOf(p), 0,
                          FlagByte(p.iKind) | MoveNoRoadRoute | MoveMachineMade | (faceFirst ? MoveChained : 0), 0.0,
                          0.0, follow);
        }
    }
    // points[0] is where the path starts and needs no move; split nodes just branch the tree and
    // are passed over.
    for (int k = i - 1; k >= 1; --k) {
        const SPathPoint& p = points[k];
        if (p.cTags & kTagSplit)
            continue;
        const int32_t kind = BaseKind(p.iKind);
        const int32_t flags = FlagByte(p.iKind) | MovePlanned | MoveMachineMade;
        const int qm = queueMode(p);
        if (k == 1 && (kind == kNodeSliding || kind == kNodeSecondPoint || kind == kNodeCircumvent))
            continue;
        switch (kind) {
        case kNodeStraight:
            QueueGoAction(this, qm, p.fX, p.fY, HeadingOf(p), 0, flags | MoveCheckHeading, 0.0, 0.0, follow);
            break;
        case kNodeBacking:
            QueueGoAction(this, qm, p.fX, p.fY, HeadingOf(p), 1, flags | MoveCheckHeading, 0.0, 0.0, follow);
            break;
        case kNodeSliding:
            QueueSegmentAction(this, qm, p.fX, p.fY, p.cSweepDir < 16 ? p.cSweepDir : HeadingOf(p), flags);
            break;
        case kNodeFinalTurn:
            QueueTurnAction(this, qm, p.fX, p.fY, HeadingOf(p), 1, flags);
            break;
        case kNodeSecondPoint:
        case kNodeCircumvent:
            QueueGoAction(this, qm, p.fX2, p.fY2, HeadingOf(p), 0, flags | MoveUseSecondPoint, p.fX, p.fY, follow);
            break;
        case kNodeCircled:
        case kNodeShortcut:
            QueueSeekAction(this, qm, p.fX, p.fY, HeadingOf(p), flags, follow);
            break;
        default:
            QueueGoAction(this, qm, p.fX, p.fY, HeadingOf(p), 0, flags, 0.0, 0.0, follow);
            break;
        }
    }
    if (count > 1)
        QueueAdvanceAction(this, 1, m_fPosX, m_fPosY, GetDirection(), MovePlanned | MoveMachineMade);
}
