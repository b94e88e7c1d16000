/*
 * Keeps the movement state of a path follower: its ring of precomputed poses, its trail, its saved
 * pose and its look-ahead pointers. FillWaypoints simulates the coming ticks from the newest pose
 * in the ring, and ResetWaypoints restarts the ring from where the object stands. Clearing the
 * action queue also ends a running search and resets the ring, since both depend on the queued
 * moves. The direction helpers account for backing, when the object faces away from its travel.
 */
#include "Movement/PathFollower.h"

#include "Action/MoveAction.h"
#include "Movement/Direction.h"
#include "Movement/MoverFacts.h"
#include "Movement/PathSearch.h"
#include "Movement/RoadRoute.h"
#include "Movement/StepProbe.h"
#include "World/MovedObjectType.h"

#include <cmath>

CPathFollower::CPathFollower() {
    m_Waypoints[kWaypointCount - 1] = SWaypoint{0, 0, 0.0f, 0.0f};
    // AsPathFollower refuses the cast while this is 0.
    m_bPathFollower = 1;
}

CPathFollower::~CPathFollower() {
    // The movement actions look at their owner while they are deleted, so they go
    // while the path follower is still whole; the search, the probe record and the
    // road route are owned here.
    CBaseObject::ClearActions();
    EndSearch();
    DeleteProbeRecord();
    FreeSearch();
    // From here on the object is a path follower no more.
    m_bPathFollower = 0;
}

void CPathFollower::ClearActions() {
    CBaseObject::ClearActions();
    const CMovedObjectType* type = static_cast<const CMovedObjectType*>(m_pType);
    if (type && type->m_pStand && m_pActAnim == type->m_pGo)
        SetAnimation(type->m_pStand);
    // A running search would be orphaned by its move: it ends with the queue.
    if (m_pSearch || (m_cMoveFlags & kMoveSearching))
        EndSearch();
    ResetWaypoints();
    // Cleared only now because the test above still reads kMoveSearching. The mask leaves
    // kMoveFollowsPath and kMoveRouting as they are.
    m_cMoveFlags &= static_cast<uint8_t>(~(kMoveReverse | kMoveMoving | kMoveSearching));
    m_cLookAheadDir = kNoLookAheadDir;
}

// The current pose goes into the last slot because PoseEntry looks there while the write index is
// 0; the first new waypoint then goes into slot 0.
void CPathFollower::ResetWaypoints() {
    SWaypoint& pose = m_Waypoints[kWaypointCount - 1];
    pose.cDir = static_cast<int8_t>(m_cActDir);
    pose.cWantDir = static_cast<int8_t>(m_cActDir);
    pose.fX = m_fPosX;
    pose.fY = m_fPosY;
    m_iWaypointWrite = 0;
    m_iWaypointRead = 0;
}

void CPathFollower::SetWaypoints(const SWaypoint* ring, int32_t write, int32_t read) {
    for (int i = 0; i < kWaypointCount; ++i)
        m_Waypoints[i] = ring[i];
    m_iWaypointWrite = write;
    m_iWaypointRead = read;
}

// The newest entry lies just before the write index: write 3 means slot 2. At write 0 it is the
// last slot, either freshly written before the index wrapped or seeded by ResetWaypoints.
const SWaypoint& CPathFollower::PoseEntry() const {
    return m_Waypoints[m_iWaypointWrite > 0 && m_iWaypointWrite < kWaypointCount ? m_iWaypointWrite - 1
                                                                                 : kWaypointCount - 1];
}

// Each pass writes one entry, one tick's pose, and that is what ends the loop, even at step speed
// 0. A person turns on the spot: from direction 4 to 6 it spends two ticks turning and steps in
// the third. A car keeps moving while it turns.
void CPathFollower::FillWaypoints(CMoveAction* action) {
    if (!action)
        return;
    const SWaypoint& pose = PoseEntry();
    float px = pose.fX, py = pose.fY;
    int c = WrapDirection(pose.cDir);
    const bool second = (action->m_iFlags & MoveUseSecondPoint) != 0;
    const float tx = static_cast<float>(second ? action->m_dX2 : action->m_dX);
    const float ty = static_cast<float>(second ? action->m_dY2 : action->m_dY);
    const bool keep = (action->m_iFlags & MoveCheckHeading) != 0;
    const bool byAngle = (action->m_iFlags & MoveStraightLine) != 0;
    const bool person = m_iKind == 2;
    while (!IsWaypointRingFull(m_iWaypointWrite, m_iWaypointRead)) {
        // The comparison is exact. Once on the target, the rest of the ring is filled with the
        // same standing pose.
        if (px == tx && py == ty) {
            WriteWaypoint(static_cast<int8_t>(c), static_cast<int8_t>(c), px, py);
            continue;
        }
        // With the heading kept, wanted and current direction are equal, so no turn happens and
        // the steps below are the unclamped ones.
        const int w = keep ? c : WantedDirection(c, px, py, tx, ty, byAngle);
        bool turned = false;
        if (w != c) {
            c = TurnOneStep(c, w);
            turned = true;
        }
        const bool facing = c == w;
        if (person) {
            if (!turned && facing) {
                if (keep) {
                    if (byAngle)
                        StepTowardPoint(1, &px, &py, tx, ty);
                    else
                        StepAlongDirection(1, c, &px, &py);
                } else if (byAngle) {
                    StepTowardPointClamped(1, c, &px, &py, tx, ty);
                } else {
                    StepAlongDirectionClamped(1, c, &px, &py, tx, ty);
                }
            }
        } else if (!turned && facing && !keep) {
            if (byAngle)
                StepTowardPointClamped(1, c, &px, &py, tx, ty);
            else
                StepAlongDirectionClamped(1, c, &px, &py, tx, ty);
        } else if (byAngle) {
            StepTowardPoint(1, &px, &py, tx, ty);
        } else {
            StepAlongDirection(1, c, &px, &py);
        }
        WriteWaypoint(static_cast<int8_t>(c), static_cast<int8_t>(w), px, py);
    }
}

// Backing, the object faces opposite to its travel: a heading of 12 becomes 4.
int CPathFollower::GetDirectionTo(float x1, float y1, float x2, float y2) const {
    int d = GetDirectionOfHeading(x2 - x1, y2 - y1);
    if (m_cMoveFlags & kMoveReverse)
        d = (d + 8) % 16;
    return d;
}

// Ignores the reverse bit, unlike GetDirectionTo.
int CPathFollower::GetDirectionByAngle(float x1, float y1, float x2, float y2) const {
    return GetDirectionByAngleBounds(x1, y1, x2, y2);
}

int CPathFollower::GetSteadyDirection(int current, float x1, float y1, float x2, float y2) const {
    const int r = GetDirectionTo(x1, y1, x2, y2);
    if (m_iKind == 2)
        return r;
    // The hysteresis compares the heading from P to T itself, backing or not.
    return GetSteadyDirectionFrom(current, r, x1, y1, x2, y2);
}

// There is one saved pose, so a second save overwrites the first.
void CPathFollower::SavePosition() {
    m_fSavedX = m_fPosX;
    m_fSavedY = m_fPosY;
    m_cSavedDir = static_cast<uint8_t>(m_cActDir);
    m_cSavedFlags = m_cMoveFlags;
}

// Draw origin and footprint are derived again once position and direction are back. The waypoint
// ring and the look-ahead are not part of the saved state.
void CPathFollower::RestorePosition() {
    m_fPosX = m_fSavedX;
    m_fPosY = m_fSavedY;
    m_cActDir = static_cast<int8_t>(m_cSavedDir);
    UpdateDrawOrigin();
    UpdateFootprint();
    m_cMoveFlags = m_cSavedFlags;
}

void CPathFollower::AddTrailPoint(uint8_t dir, float x, float y, int32_t layer, int32_t door) {
    if (m_iTrailIndex < 0 || m_iTrailIndex >= kTrailCount)
        m_iTrailIndex = 0;
    STrailEntry& e = m_Trail[m_iTrailIndex];
    e.cDir = dir;
    e.fX = x;
    e.fY = y;
    e.iLayer = layer;
    e.iDoor = door;
    // Once the ring has wrapped, the index marks the oldest entry, which is the next to be
    // overwritten.
    if (++m_iTrailIndex >= kTrailCount) {
        m_iTrailIndex = 0;
        m_bTrailFull = 1;
    }
}

void CPathFollower::GetFootprintAt(CFloorPolygon& out, float x, float y, int32_t selector) const {
    GetFootprintOffset(out, x - m_fPosX, y - m_fPosY, selector);
}

void CPathFollower::ResetLookAhead() {
    m_pCurMove = nullptr;
    m_pNextMove = nullptr;
    m_cLookAheadDir = kNoLookAheadDir;
}

// Both pointers go even if only one matches, so neither is left pointing at an action that goes
// away. Null is ruled out first, as it would match an empty look-ahead.
void CPathFollower::ForgetAction(const CAction* action) {
    if (action && (m_pCurMove == action || m_pNextMove == action))
        ResetLookAhead();
}

void CPathFollower::ResetMovementState() {
    ResetWaypoints();
    // Must follow ResetWaypoints, which fills these two fields from m_cActDir.
    const int8_t dir = static_cast<int8_t>(GetDirection());
    m_Waypoints[kWaypointCount - 1].cDir = dir;
    m_Waypoints[kWaypointCount - 1].cWantDir = dir;
    ResetLookAhead();
}

void CPathFollower::ClearMovingBit() { m_cMoveFlags &= static_cast<uint8_t>(~kMoveMoving); }

// For a mover kept within a house the limit is the interior polygon of its door's area, area 0
// without a house link, and inside is set to true. Otherwise it is the obstacle's footprint, met
// from outside. The result can be null even with inside set, when the door is out of range.
const CFloorPolygon* CPathFollower::ObstaclePolygon(CBaseObject* obstacle, uint8_t queryKind, bool* inside) const {
    *inside = false;
    if (!obstacle)
        return nullptr;
    if (queryKind == kHitArea && obstacle->m_iKind == kKindHouse) {
        const SHouseLink* link = GetHouseLink();
        *inside = true;
        return GetHouseInterior(obstacle, link ? link->door : 0);
    }
    return &obstacle->m_Footprint;
}

int CountSearchingUnits() {
    CEnvironment* world = GetCurrentWorld();
    if (!world)
        return 0;
    // The world's update asks for a recount once per tick; the first search does it.
    if (world->m_bRecountMoving) {
        // Clearing the flag afterwards lets later calls read the stored count without counting
        // again.
        world->CountMovingUnits();
        world->m_bRecountMoving = 0;
    }
    return world->m_iMovingUnits;
}
