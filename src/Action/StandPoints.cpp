/*
 * Keeps a bounded list of places with headings, tests whether the owner is still at one, and
 * streams the list in several layouts. Points arrive through Add, Read or a load, and Holds looks
 * only at the first m_iCount of them. The slot and list functions leave that count alone, so a
 * loader has to set it separately, as the record functions at the end do.
 */
#include "Action/StandPoints.h"

#include <cstdlib>

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Helper.h"
#include "Platform/Stream.h"
#include "World/BaseObject.h"

namespace {
constexpr int32_t kLoaderSlots = 4;

// With tolerance 5, a d of -5 passes Inclusive but fails Strict; Strict with tolerance 0 accepts
// nothing.
bool Within(int32_t d, int32_t tolerance, EReach reach) {
    d = std::abs(d);
    return reach == EReach::Inclusive ? d <= tolerance : d < tolerance;
}
} // namespace

void CStandPoints::Add(int32_t x, int32_t y, int32_t heading) {
    if (m_iCount < kMax)
        m_aPoints[m_iCount++] = SStandPoint{x, y, heading};
}

void CStandPoints::Read(ActionArgReader& args, int32_t count, bool withHeading) {
    for (int32_t i = 0; i < count; ++i) {
        // Locals fix the order x, then y, because C++ leaves the evaluation order of call
        // arguments open. Points past the sixteenth are still read, though Add drops them.
        const int32_t x = args.Int();
        const int32_t y = args.Int();
        Add(x, y, withHeading ? args.Int() : 0);
    }
}

bool CStandPoints::Near(const CBaseObject& owner, int32_t x, int32_t y, int32_t tolerance, EReach reach) {
    return Within(TruncToInt(owner.m_fPosX) - x, tolerance, reach) &&
           Within(TruncToInt(owner.m_fPosY) - y, tolerance, reach);
}

bool CStandPoints::Holds(const CBaseObject& owner, int32_t tolerance, EReach reach, EFacing facing) const {
    const int32_t direction = owner.GetDirection();
    bool near = false, faces = facing == EFacing::None;
    for (int32_t i = 0; i < m_iCount; ++i) {
        const SStandPoint& p = m_aPoints[i];
        // Tested before the distance check, so under AnyPoint the heading may come from a far
        // point. With points (10, 10, heading 2) and (50, 50, heading 4), an owner at (10, 10)
        // facing 4 passes AnyPoint but fails Matched.
        if (facing == EFacing::AnyPoint && direction == p.heading)
            faces = true;
        if (near || !Near(owner, p.x, p.y, tolerance, reach))
            continue;
        // Under Matched, a close point with the wrong heading leaves near false, so a later point
        // at the same place can still succeed.
        if (facing != EFacing::Matched || direction == p.heading)
            near = true;
    }
    return near && (faces || facing == EFacing::Matched);
}

// Coordinates come first and headings after them, so this layout can't be read back with LoadList.
// Unfilled slots are written too, which keeps the record's size fixed.
void CStandPoints::SaveSlots(Platform::BinaryWriter& out, int32_t slots) const {
    for (int32_t i = 0; i < slots && i < kMax; ++i) {
        out.I32(m_aPoints[i].x);
        out.I32(m_aPoints[i].y);
    }
    for (int32_t i = 0; i < slots && i < kMax; ++i)
        out.I32(m_aPoints[i].heading);
}

void CStandPoints::LoadSlots(Platform::BinaryReader& in, int32_t slots) {
    for (int32_t i = 0; i < slots && i < kMax; ++i) {
        m_aPoints[i].x = in.I32();
        m_aPoints[i].y = in.I32();
    }
    for (int32_t i = 0; i < slots && i < kMax; ++i)
        m_aPoints[i].heading = in.I32();
}

void CStandPoints::SaveList(Platform::BinaryWriter& out, int32_t n, bool withHeading) const {
    for (int32_t i = 0; i < n && i < kMax; ++i) {
        out.I32(m_aPoints[i].x);
        out.I32(m_aPoints[i].y);
        if (withHeading)
            out.I32(m_aPoints[i].heading);
    }
}

void CStandPoints::LoadList(Platform::BinaryReader& in, int32_t n, bool withHeading) {
    for (int32_t i = 0; i < n && i < kMax; ++i) {
        m_aPoints[i].x = in.I32();
        m_aPoints[i].y = in.I32();
        if (withHeading)
            m_aPoints[i].heading = in.I32();
    }
}

void CStandPoints::LoadCount(Platform::BinaryReader& in, int32_t lo, int32_t hi) {
    const int32_t count = in.I32();
    if (in.Ok() && (count < lo || count > hi || count > kMax))
        in.Fail();
    // A failed read leaves no points, so Holds then returns false.
    SetCount(in.Ok() ? count : 0);
}

void SaveStandPointsRecord(Platform::BinaryWriter& out, CBaseObject** target, int32_t id, const CStandPoints& points) {
    SaveKindTarget(out, target, id);
    out.I32(points.Count());
    points.SaveSlots(out, CStandPoints::kMax);
}

void LoadStandPointsRecord(Platform::BinaryReader& in, SHeldHandle& target, int32_t& id, CStandPoints& points) {
    LoadKindTarget(in, target, id);
    points.LoadCount(in, 0, CStandPoints::kMax);
    // All 16 slots are read even for a count of 3, matching what the save wrote.
    points.LoadSlots(in, CStandPoints::kMax);
}

void SaveLoaderRecord(Platform::BinaryWriter& out, CBaseObject** target, int32_t id, int32_t targetX, int32_t targetY,
                      const CStandPoints& points) {
    SaveKindTarget(out, target, id);
    out.I32(targetX);
    out.I32(targetY);
    points.SaveSlots(out, kLoaderSlots);
}

void LoadLoaderRecord(Platform::BinaryReader& in, SHeldHandle& target, int32_t& id, int32_t& targetX, int32_t& targetY,
                      CStandPoints& points) {
    LoadKindTarget(in, target, id);
    targetX = in.I32();
    targetY = in.I32();
    points.LoadSlots(in, kLoaderSlots);
    // The record stores no count, so it is set to the four slots just read.
    points.SetCount(kLoaderSlots);
}
