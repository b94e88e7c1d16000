#include "Mission/Mission17.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Platform/Text.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"

CMission17::CMission17() { m_iMissionNumber = 17; }

namespace {
constexpr int32_t kCellSide = 6;
constexpr int32_t kCellFacing = 14;
constexpr int32_t kClosed = 3;
constexpr int32_t kOpen = 0;
} // namespace

bool CMission17::CanOpenCell(CBaseObject** target) const {
    const CBaseObject* t = target ? *target : nullptr;
    return t && t->m_iKind == kKindObject && Platform::EqualsNoCase(t->GetName(), "celldoor") && t->m_pType &&
           Platform::EqualsNoCase(t->m_pType->m_pName, "CellPartRightClosed");
}

bool CMission17::OpenCell(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !target || !*target)
        return false;
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, kCellSide, &x, &y);
    unit->ClearActions();
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->QueueTurnAt(4, static_cast<float>(x), static_cast<float>(y), kCellFacing, 1);
    unit->AddAction(4, kActUseObject, ActionArgs().Handle(target).Int(1).Int(x).Int(y).Int(kCellFacing));
    return true;
}

namespace {
bool GateInState(const CMission17& m, CBaseObject** target, int32_t state) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t || t->m_iKind != kKindObject)
        return false;
    if (m.m_hSmallGate.Object() == t)
        return m.m_iSmallGateState == state;
    if (m.m_hMainGateLeft.Object() == t || m.m_hMainGateRight.Object() == t)
        return m.m_iMainGateState == state;
    return false;
}
} // namespace

bool CMission17::CanOpenGate(CBaseObject** target) const { return GateInState(*this, target, kClosed); }

bool CMission17::CanCloseGate(CBaseObject** target) const { return GateInState(*this, target, kOpen); }

// The gates' wait points and regions are looked up by the mission's start; until then
// there is no place to work them from.
bool CMission17::OpenGate(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission17::CloseGate(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission17::CanEnterHole(CBaseObject** target) const {
    (void)target;
    return false;
}

bool CMission17::EnterHole(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    return false;
}
