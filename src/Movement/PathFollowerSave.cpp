/*
 * Writes a path follower's state into a save record and reads it back, field by field in one fixed
 * order, so a save function and its load function must change together. SaveState lets
 * CMovedObject write its part first, then adds the waypoint ring, the trail and, behind a flag
 * byte, the road route with its nodes, saved move, edges and point lists. Loading goes the same
 * way and checks indices, counts and coordinates; a bad value fails the reader and gives false. A
 * running search is not in the record, so LoadState drops it.
 */
#include "Movement/PathFollower.h"

#include "Action/Action.h"
#include "Base/FileCoordinate.h"
#include "Movement/PathListNode.h"
#include "Movement/RoadRoute.h"
#include "Platform/Stream.h"

#include <cstring>

namespace {

// The waypoint and trail tables go as one block each, packed here: a full world has
// thousands of movers with 65 entries apiece.
constexpr size_t kWaypointBlock = kWaypointCount * 12;
// A trail entry takes 20 bytes: one for the direction, three of padding and four int32 values.
// SaveState and LoadState step through the block by exactly this layout.
constexpr size_t kTrailBlock = kTrailCount * 20;

// Copies the value's bytes to the cursor and moves the cursor on by their number. memcpy keeps
// this valid at unaligned addresses. T decides the width, so callers cast where the record's type
// differs from the field's.
template <typename T> void Put(uint8_t*& at, T value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

// The counterpart of Put. The caller names the type, which must be as wide as the one that was
// put, or the rest of the block is read from the wrong place.
template <typename T> T Take(const uint8_t*& from) {
    T value;
    std::memcpy(&value, from, sizeof value);
    from += sizeof value;
    return value;
}

void WriteNode(Platform::BinaryWriter& out, const SRouteNode& n) {
    out.I32(n.iX);
    out.I32(n.iY);
    for (int32_t v : n.aiNeighbours)
        out.I32(v);
    for (int32_t v : n.aiSearch)
        out.I32(v);
    for (int32_t v : n.aiValues)
        out.I32(v);
}

// Whole-unit points are summed and turned into floats again: they must lie near the map.
bool ReadNode(Platform::BinaryReader& in, SRouteNode& n) {
    n.iX = in.I32();
    n.iY = in.I32();
    for (int32_t& v : n.aiNeighbours)
        v = in.I32();
    for (int32_t& v : n.aiSearch)
        v = in.I32();
    for (int32_t& v : n.aiValues)
        v = in.I32();
    // Only the point is judged here; a stream that ended early is caught by the in.Ok() checks in
    // LoadRoute.
    return IsFileCoordinate(n.iX) && IsFileCoordinate(n.iY);
}

bool IsFilePoint(double x, double y) { return IsFileCoordinate(x) && IsFileCoordinate(y); }

// A 1 goes before each node and a 0 ends the list, so no length is stored: two nodes give 1, node,
// 1, node, 0, and an empty list is the single byte 0.
void SaveRouteList(Platform::BinaryWriter& out, const CPathListNode* n) {
    for (; n; n = n->m_pNext) {
        out.U8(1);
        out.I32(n->m_iIndex);
        out.F32(n->m_fX);
        out.F32(n->m_fY);
        out.I32(n->m_iFlag);
    }
    out.U8(0);
}

bool LoadRouteList(Platform::BinaryReader& in, CPathListNode** head) {
    // tail is the pointer that takes the next node, first the caller's head and then the last
    // node's m_pNext, so the list keeps its saved order and the first node needs no special case.
    CPathListNode** tail = head;
    int32_t count = 0;
    while (in.U8() == 1 && in.Ok()) {
        if (++count > kMaxRouteListNodes) {
            in.Fail();
            return false;
        }
        CPathListNode* n = new CPathListNode;
        n->m_iIndex = in.I32();
        n->m_fX = in.F32();
        n->m_fY = in.F32();
        n->m_iFlag = in.I32();
        *tail = n;
        tail = &n->m_pNext;
        // The node is already linked when its point is checked, so on failure it goes with the
        // caller's list and does not leak here.
        if (!IsFilePoint(n->m_fX, n->m_fY)) {
            in.Fail();
            return false;
        }
    }
    return in.Ok();
}

void SaveRoute(Platform::BinaryWriter& out, const CRoadRoute& r) {
    out.I32(r.m_iOverlayCount);
    out.I32(r.m_iOverlayCapacity);
    out.I32(r.m_iStartNode);
    out.I32(r.m_iGoalNode);
    out.U8(r.m_cReplanCount);
    out.I32(r.m_iCandidateCapacity);
    out.I32(r.m_iCandidateCount);
    WriteNode(out, r.m_StartNode);
    WriteNode(out, r.m_GoalNode);
    if (const SSavedMove* m = r.m_pSavedMove) {
        out.U8(1);
        out.I32(m->iNumber);
        out.I32(m->iFlags);
        out.F32(m->fX);
        out.F32(m->fY);
        SaveKindTarget(out, m->hTarget, m->iTargetId);
        out.F64(m->dApproachX);
        out.F64(m->dApproachY);
        out.I32(m->iRange);
    } else {
        out.U8(0);
    }
    if (r.m_iCandidateCapacity > 0 && r.m_pCandidates) {
        out.U8(1);
        // Writes every slot up to the capacity, not just the m_iCandidateCount in use; LoadRoute
        // reads the same number.
        for (int32_t i = 0; i < r.m_iCandidateCapacity; ++i) {
            const SCandidateEdge& c = r.m_pCandidates[i];
            out.I32(c.iNodeA);
            out.I32(c.iNodeB);
            out.F32(c.fX);
            out.F32(c.fY);
            out.F32(c.fDistance);
            out.U8(c.bReachable);
            // Pads the one-byte bReachable to four bytes; LoadRoute skips the same three.
            out.Zeros(3);
        }
    } else {
        out.U8(0);
    }
    if (r.m_iOverlayCapacity > 0 && r.m_pOverlayNodes && r.m_piOverlayIndices) {
        out.U8(1);
        for (int32_t i = 0; i < r.m_iOverlayCapacity; ++i)
            WriteNode(out, r.m_pOverlayNodes[i]);
        for (int32_t i = 0; i < r.m_iOverlayCapacity; ++i)
            out.I32(r.m_piOverlayIndices[i]);
    } else {
        out.U8(0);
    }
    SaveRouteList(out, r.m_pDriveList);
    SaveRouteList(out, r.m_pMirrorList);
}

// Every count is checked before anything is allocated; a failed record leaves
// nothing behind.
CRoadRoute* LoadRoute(Platform::BinaryReader& in) {
    CRoadRoute* r = new CRoadRoute;
    auto fail = [&] {
        // Marks the stream as well, so a value that was read but is out of range counts as a read
        // error for the callers.
        in.Fail();
        delete r;
        return nullptr;
    };
    const int32_t overlayCount = in.I32();
    const int32_t overlayCapacity = in.I32();
    r->m_iStartNode = in.I32();
    r->m_iGoalNode = in.I32();
    r->m_cReplanCount = in.U8();
    const int32_t candidateCapacity = in.I32();
    const int32_t candidateCount = in.I32();
    if (!in.Ok() || overlayCapacity < 0 || overlayCapacity > kMaxRouteOverlay || overlayCount < 0 ||
        overlayCount > overlayCapacity || candidateCapacity < 0 || candidateCapacity > kMaxRouteCandidates ||
        candidateCount < 0 || candidateCount > candidateCapacity)
        return fail();
    r->m_iOverlayCount = overlayCount;
    if (!ReadNode(in, r->m_StartNode) || !ReadNode(in, r->m_GoalNode))
        return fail();
    if (in.U8() == 1) {
        SSavedMove* m = new SSavedMove;
        r->m_pSavedMove = m;
        m->iNumber = in.I32();
        m->iFlags = in.I32();
        m->fX = in.F32();
        m->fY = in.F32();
        LoadKindTarget(in, m->hTarget, m->iTargetId);
        m->dApproachX = in.F64();
        m->dApproachY = in.F64();
        m->iRange = in.I32();
        if (!IsFilePoint(m->fX, m->fY) || !IsFilePoint(m->dApproachX, m->dApproachY))
            return fail();
    }
    if (in.U8() == 1) {
        // SaveRoute writes the 1 only for a capacity above zero, so a 1 with capacity 0 means a
        // damaged record.
        if (candidateCapacity == 0)
            return fail();
        r->m_pCandidates = new SCandidateEdge[candidateCapacity];
        r->m_iCandidateCapacity = candidateCapacity;
        r->m_iCandidateCount = candidateCount;
        // A read error just ends the loop; the in.Ok() in the last check of this function turns it
        // into a failure.
        for (int32_t i = 0; i < candidateCapacity && in.Ok(); ++i) {
            SCandidateEdge& c = r->m_pCandidates[i];
            c.iNodeA = in.I32();
            c.iNodeB = in.I32();
            c.fX = in.F32();
            c.fY = in.F32();
            c.fDistance = in.F32();
            c.bReachable = in.U8();
            in.Skip(3);
            if (!IsFilePoint(c.fX, c.fY) || !IsFileCoordinate(c.fDistance))
                return fail();
        }
    }
    if (in.U8() == 1) {
        if (overlayCapacity == 0)
            return fail();
        r->m_pOverlayNodes = new SRouteNode[overlayCapacity];
        r->m_piOverlayIndices = new int32_t[overlayCapacity];
        r->m_iOverlayCapacity = overlayCapacity;
        for (int32_t i = 0; i < overlayCapacity && in.Ok(); ++i)
            if (!ReadNode(in, r->m_pOverlayNodes[i]))
                return fail();
        for (int32_t i = 0; i < overlayCapacity && in.Ok(); ++i)
            r->m_piOverlayIndices[i] = in.I32();
    }
    if (!LoadRouteList(in, &r->m_pDriveList) || !LoadRouteList(in, &r->m_pMirrorList) || !in.Ok())
        return fail();
    return r;
}

} // namespace

bool CPathFollower::SaveState(Platform::BinaryWriter& out) {
    if (!CMovedObject::SaveState(out))
        return false;
    out.F32(m_fStepSpeed);
    out.I32(m_iWaypointWrite);
    out.I32(m_iWaypointRead);
    // Zeroed so that the two unused bytes of an entry are written as 0 and not as stack contents.
    uint8_t waypoints[kWaypointBlock] = {};
    uint8_t* at = waypoints;
    for (const SWaypoint& w : m_Waypoints) {
        Put(at, w.cDir);
        Put(at, w.cWantDir);
        at += 2;
        Put(at, w.fX);
        Put(at, w.fY);
    }
    out.Bytes(waypoints, sizeof waypoints);
    // This is the one flag that goes into the record; LoadState masks with the same bit, so a
    // loaded mover is neither moving nor searching.
    out.U8(m_cMoveFlags & kMoveFollowsPath);
    out.F32(m_fSearchBound);
    out.I32(m_aiSaveOnly[0]);
    out.I32(m_aiSaveOnly[1]);
    out.U8(m_cBlockedWait);
    out.I32(m_iTrailIndex);
    uint8_t trail[kTrailBlock] = {};
    at = trail;
    for (const STrailEntry& t : m_Trail) {
        Put(at, t.cDir);
        at += 3;
        // The record holds four int32: the point whole units, then layer and door.
        Put(at, static_cast<int32_t>(t.fX));
        // The cast drops the fraction toward zero, so a trail point at 12.75 is loaded as 12.0.
        // Waypoints keep their fraction, being stored as floats.
        Put(at, static_cast<int32_t>(t.fY));
        Put(at, t.iLayer);
        Put(at, t.iDoor);
    }
    out.Bytes(trail, sizeof trail);
    out.U8(m_bTrailFull);
    out.F32(m_fSavedX);
    out.F32(m_fSavedY);
    out.U8(m_cSavedDir);
    out.U8(m_cSavedFlags);
    // While kMoveRouting is set the route is left out: the flag byte says 0 and LoadState reads no
    // route.
    const bool route = m_pRoute && !(m_cMoveFlags & kMoveRouting);
    out.U8(route ? 1 : 0);
    if (route)
        SaveRoute(out, *m_pRoute);
    return true;
}

bool CPathFollower::LoadState(Platform::BinaryReader& in) {
    if (!CMovedObject::LoadState(in))
        return false;
    const float stepSpeed = in.F32();
    const int32_t write = in.I32();
    const int32_t read = in.I32();
    // Both indices must name a slot of the ring, and all three values are checked before they are
    // stored. Later failures come after some fields are already set, so a false result can leave
    // the object partly loaded.
    if (!in.Ok() || write < 0 || write >= kWaypointCount || read < 0 || read >= kWaypointCount ||
        !IsFileCoordinate(stepSpeed)) {
        in.Fail();
        return false;
    }
    m_fStepSpeed = stepSpeed;
    m_iWaypointWrite = write;
    m_iWaypointRead = read;
    uint8_t waypoints[kWaypointBlock];
    if (!in.Bytes(waypoints, sizeof waypoints))
        return false;
    const uint8_t* from = waypoints;
    for (SWaypoint& w : m_Waypoints) {
        w.cDir = Take<int8_t>(from);
        w.cWantDir = Take<int8_t>(from);
        from += 2;
        w.fX = Take<float>(from);
        w.fY = Take<float>(from);
        if (!IsFilePoint(w.fX, w.fY)) {
            in.Fail();
            return false;
        }
    }
    m_cMoveFlags = in.U8() & kMoveFollowsPath;
    m_fSearchBound = in.F32();
    m_aiSaveOnly[0] = in.I32();
    m_aiSaveOnly[1] = in.I32();
    m_cBlockedWait = in.U8();
    const int32_t trailIndex = in.I32();
    // Besides the slots 0 to kTrailCount - 1 the index may be kTrailEmpty; other values would lie
    // outside m_Trail.
    if (!in.Ok() || !((trailIndex >= 0 && trailIndex < kTrailCount) || trailIndex == kTrailEmpty)) {
        in.Fail();
        return false;
    }
    m_iTrailIndex = trailIndex;
    uint8_t trail[kTrailBlock];
    if (!in.Bytes(trail, sizeof trail))
        return false;
    from = trail;
    for (STrailEntry& t : m_Trail) {
        t.cDir = Take<uint8_t>(from);
        from += 3;
        t.fX = static_cast<float>(Take<int32_t>(from));
        t.fY = static_cast<float>(Take<int32_t>(from));
        t.iLayer = Take<int32_t>(from);
        t.iDoor = Take<int32_t>(from);
        if (!IsFilePoint(t.fX, t.fY)) {
            in.Fail();
            return false;
        }
    }
    m_bTrailFull = in.U8();
    m_fSavedX = in.F32();
    m_fSavedY = in.F32();
    m_cSavedDir = in.U8();
    m_cSavedFlags = in.U8();
    if (!IsFilePoint(m_fSavedX, m_fSavedY) || !IsFileCoordinate(m_fSearchBound)) {
        in.Fail();
        return false;
    }
    const uint8_t route = in.U8();
    // Whatever search the object had before loading is dropped here. As the loaded flags lack
    // kMoveSearching, the next FindPath starts a new one.
    FreeSearch();
    m_pCurMove = nullptr;
    m_pNextMove = nullptr;
    m_cLookAheadDir = kNoLookAheadDir;
    if (!in.Ok())
        return false;
    if (route == 1) {
        m_pRoute = LoadRoute(in);
        if (!m_pRoute)
            return false;
    }
    return true;
}
