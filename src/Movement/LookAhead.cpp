/*
 * Shortens the action queue by testing whether a mover can go straight from the end of one planned
 * move to the end of a later one. A move pair held in m_pCurMove and m_pNextMove drives this: the
 * Find methods choose it, InsertLookAheadMove probes it, and both pointers being equal means that
 * no pair is left. A free probe removes the actions between the two, then the later pointer moves
 * on until the queue yields no further candidate. The probes borrow the waypoint ring of the
 * follower, so it is saved before and put back after each one. A separate test tells whether the
 * mover already stands near a final target that someone occupies.
 */
#include "Action/Actions/Action_Go.h"
#include "Action/Actions/MoveQueue.h"
#include "Action/MoveAction.h"
#include "Movement/PathFollower.h"
#include "World/MovedObjectType.h"

#include <algorithm>
#include <tuple>

namespace {

CMoveAction* AsMove(CAction* a) { return a && a->m_bMovement ? static_cast<CMoveAction*>(a) : nullptr; }

void MoveTarget(const CMoveAction* m, float* x, float* y) {
    const bool second = (m->m_iFlags & MoveUseSecondPoint) != 0;
    *x = static_cast<float>(second ? m->m_dX2 : m->m_dX);
    *y = static_cast<float>(second ? m->m_dY2 : m->m_dY);
}

} // namespace

// Answers 0 for an action that ends the search, 1 for one the search steps over and 2 for one that
// can be an end of a shortcut. An unplanned move gives 0, so nothing is joined across it.
int ClassifyLookAheadMove(CAction* action) {
    CMoveAction* m = AsMove(action);
    if (!m)
        return 0;
    const int32_t flags = m->m_iFlags;
    const int32_t number = action->m_iNumber;
    const bool backwards = number == 143 && static_cast<CAction_Go*>(m)->m_iReverse == 1;
    if (backwards || number == 146 || number == 147 || number == 148)
        return (flags & MovePlanned) ? 1 : 0;
    if (number == 143 || number == 149) {
        if (!(flags & MovePlanned))
            return 0;
        if (flags & (MoveCheckHeading | MoveUseSecondPoint))
            return 1;
        return 2;
    }
    return 0;
}

void CPathFollower::FindMoveActions() {
    m_pCurMove = GetFrontAction();
    WalkMoveActions();
}

void CPathFollower::FindMoveActionsAfter() {
    m_pCurMove = m_pCurMove ? GetActionAfter(m_pCurMove) : nullptr;
    WalkMoveActions();
}

// Both ends must be of class 2. If the search for the second meets class 0 or the end of the
// queue, m_pNextMove is set back to m_pCurMove, which InsertLookAheadMove reads as nothing to do.
void CPathFollower::WalkMoveActions() {
    while (m_pCurMove && ClassifyLookAheadMove(m_pCurMove) == 1)
        m_pCurMove = GetActionAfter(m_pCurMove);
    if (!m_pCurMove || ClassifyLookAheadMove(m_pCurMove) == 0) {
        m_pNextMove = m_pCurMove;
        return;
    }
    CAction* after = GetActionAfter(m_pCurMove);
    if (!after || ClassifyLookAheadMove(after) == 0) {
        m_pNextMove = m_pCurMove;
        return;
    }
    m_pNextMove = after;
    while (m_pNextMove && ClassifyLookAheadMove(m_pNextMove) == 1)
        StepNextMove();
    if (!m_pNextMove || ClassifyLookAheadMove(m_pNextMove) == 0)
        m_pNextMove = m_pCurMove;
}

// A turn directly before a go action is stepped over with it, because its class 0 would otherwise
// end the search.
void CPathFollower::StepNextMove() {
    if (!m_pNextMove)
        return;
    m_pNextMove = GetActionAfter(m_pNextMove);
    if (m_pNextMove && m_pNextMove->m_iNumber == kActTurn) {
        CAction* after = GetActionAfter(m_pNextMove);
        if (after && (after->m_iNumber == kActGo || after->m_iNumber == kActGoSegment))
            m_pNextMove = after;
    }
}

// Asks for the successor of first again after each removal, so no removed action is touched. The
// last action must lie behind first, or everything after first goes.
void CPathFollower::RemoveActionsBetween(CAction* first, CAction* last) {
    for (;;) {
        CAction* a = GetActionAfter(first);
        if (!a || a == last)
            return;
        RemoveAction(a);
    }
}

bool CPathFollower::IsLookAheadFree(const SProbeResult& r, bool ok, const CMoveAction* next) {
    if (ok)
        return true;
    const bool second = (next->m_iFlags & MoveUseSecondPoint) != 0;
    const float sx = static_cast<float>(next->m_dX2), sy = static_cast<float>(next->m_dY2);
    if (second && r.fX == sx && r.fY == sy)
        return true;
    const CMovedObjectType* type = static_cast<const CMovedObjectType*>(m_pType);
    const int L = type ? type->m_iStep : 10;
    if (second && m_iWaypointRead > L) {
        // The entry L back from the write index is L - 1 steps older than the newest: with L = 10
        // and write index 30 it is entry 20, while the newest is 29. A path that was at the second
        // point there counts as free although its end was blocked.
        const SWaypoint& e = m_Waypoints[WrapWaypointIndex(static_cast<int8_t>(m_iWaypointWrite - L))];
        if (e.fX == sx && e.fY == sy) {
            m_cLookAheadDir = static_cast<uint8_t>(e.cDir);
            return true;
        }
    }
    return false;
}

void CPathFollower::InsertLookAheadMove() {
    if (m_pCurMove == m_pNextMove)
        return;
    CMoveAction* cur = AsMove(m_pCurMove);
    CMoveAction* next = AsMove(m_pNextMove);
    if (!cur || !next) {
        m_pCurMove = m_pNextMove = nullptr;
        return;
    }
    float ax, ay, bx, by;
    MoveTarget(cur, &ax, &ay);
    MoveTarget(next, &bx, &by);
    m_cLookAheadDir = static_cast<uint8_t>(cur->m_iHeading >= 0 ? (cur->m_iHeading & 0x0f) : (GetDirection() & 0x0f));

    SWaypoint ring[kWaypointCount];
    std::copy(m_Waypoints, m_Waypoints + kWaypointCount, ring);
    const int32_t write = m_iWaypointWrite, read = m_iWaypointRead;
    auto probe = [&](bool angle) {
        SProbeResult r;
        const bool ok = ProbeMoveForward(ax, ay, m_cLookAheadDir, bx, by, &r, angle);
        // This must come before the ring is restored, because it reads the waypoints the probe has
        // just written.
        const bool free = IsLookAheadFree(r, ok, next);
        SetWaypoints(ring, write, read);
        return std::make_pair(free, r);
    };
    auto [free, r] = probe(false);
    bool byAngle = false;
    if (!free) {
        std::tie(free, r) = probe(true);
        byAngle = free;
    }
    if (free) {
        RemoveActionsBetween(m_pCurMove, m_pNextMove);
        if (byAngle)
            next->m_iFlags |= MoveStraightLine;
        else
            next->m_iFlags &= ~MoveStraightLine;
        next->m_bStartPending = 0;
        // The shortcut may arrive facing another way than the move asked for, so a seek action to
        // the same point restores the requested heading.
        if (next->m_iHeading >= 0 && r.cDir != (next->m_iHeading & 0x0f)) {
            SMoveTarget follow;
            if (m_pNextMove->m_iNumber == kActGo)
                follow = static_cast<CAction_Go*>(next)->m_Target;
            if (CAction* seek = InsertSeekAfter(this, m_pNextMove, bx, by, next->m_iHeading & 0x0f,
                                                next->m_iFlags & MovePlanned, follow))
                seek->m_bStartPending = 0;
        }
    }
    // The next look-ahead move.
    m_pNextMove = GetActionAfter(m_pNextMove);
    // m_pCurMove stays, so the next call tries to reach a still later move from the same point.
    while (m_pNextMove && ClassifyLookAheadMove(m_pNextMove) == 1)
        StepNextMove();
    if (!m_pNextMove || ClassifyLookAheadMove(m_pNextMove) == 0)
        FindMoveActionsAfter();
}

bool CPathFollower::IsNearOccupiedTarget() {
    CMoveAction* last = nullptr;
    for (int i = 0; i < GetActionCount(); ++i) {
        CMoveAction* m = AsMove(GetAction(i));
        if (!m)
            break;
        last = m;
    }
    if (!last)
        return false;
    float tx, ty;
    MoveTarget(last, &tx, &ty);
    int16_t edge = -1;
    uint8_t kind = 0;
    CBaseObject** h = QueryCollision(0x1012, tx, ty, 0, &edge, &kind, nullptr);
    if (!h || !*h || (kind != kHitCar && kind != kHitPerson))
        return false;
    const CMovedObjectType* own = static_cast<const CMovedObjectType*>(m_pType);
    const CMovedObjectType* other = static_cast<const CMovedObjectType*>((*h)->m_pType);
    // The zone reaches two and a half times the larger outer size to each side, in whole units:
    // widths 15 and 11 give 15 * 5 / 2 = 37.
    const int w = std::max(own ? own->m_iOuterW : 0, other ? other->m_iOuterW : 0) * 5 / 2;
    const int hh = std::max(own ? own->m_iOuterH : 0, other ? other->m_iOuterH : 0) * 5 / 2;
    const int x = static_cast<int>(m_fPosX), y = static_cast<int>(m_fPosY);
    return x >= static_cast<int>(tx - w) && x <= static_cast<int>(tx + w) && y >= static_cast<int>(ty - hh) &&
           y <= static_cast<int>(ty + hh);
}
