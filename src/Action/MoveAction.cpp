/*
 * Ends a movement action and carries its record to and from a save. Save and Load put the base
 * record first and then the same six fields in the same order, so changing one means changing the
 * other.
 */
#include "Action/MoveAction.h"

#include "Base/FileCoordinate.h"
#include "Platform/Stream.h"
#include "World/BaseObject.h"
#include "World/PathQueueOwner.h"

CMoveAction::CMoveAction(CBaseObject** owner) : CAction(owner, true) {}

CMoveAction::~CMoveAction() {
    // The queue still holds this action in front while it is deleted.
    CBaseObject* owner = GetOwner();
    if (!owner)
        return;
    IPathQueueOwner* follower = dynamic_cast<IPathQueueOwner*>(owner);
    if (!follower)
        return;
    // This action is still entry 0, so entry 1 runs next; a following move keeps the bit set.
    const CAction* next = owner->GetActionCount() >= 2 ? owner->GetAction(1) : nullptr;
    if (!next || !next->m_bMovement)
        follower->ClearMovingBit();
}

CBaseObject** CMoveAction::GetTargetHandle(int32_t* id) const {
    const SMoveTarget* t = const_cast<CMoveAction*>(this)->GetMoveTarget();
    // With no move target the id is 0, whereas an SMoveTarget left at its defaults reports -1.
    if (id)
        *id = t ? t->targetId : 0;
    return t ? t->target : nullptr;
}

bool CMoveAction::Save(Platform::BinaryWriter& out) {
    if (!CAction::Save(out))
        return false;
    out.F64(m_dX);
    out.F64(m_dY);
    out.I32(m_iFlags);
    out.I32(m_iHeading);
    out.F64(m_dX2);
    out.F64(m_dY2);
    return true;
}

bool CMoveAction::Load(Platform::BinaryReader& in) {
    if (!CAction::Load(in))
        return false;
    m_dX = in.F64();
    m_dY = in.F64();
    m_iFlags = in.I32();
    m_iHeading = in.I32();
    m_dX2 = in.F64();
    m_dY2 = in.F64();
    // Targets are truncated to whole units: they must be numbers near the map.
    if (in.Ok() &&
        !(IsFileCoordinate(m_dX) && IsFileCoordinate(m_dY) && IsFileCoordinate(m_dX2) && IsFileCoordinate(m_dY2)))
        in.Fail();
    // The fields keep what was read even on failure, so test the result before using them.
    return in.Ok();
}
