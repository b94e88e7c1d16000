#include "Mission/Mission17.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Text.h"
#include "Skill/Skill.h"
#include "Units/House/House.h"
#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"
#include "World/BaseObject.h"
#include "World/BaseType.h"
#include "World/Environment/Environment.h"
#include "World/WaitPoint.h"

CMission17::CMission17() { m_iMissionNumber = 17; }

void CMission17::OnAction127(CBaseObject** person) { (void)person; }

void CMission17::OnAction128(CBaseObject** person) { (void)person; }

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

namespace {

// The wait point the unit works the gate from, by its side of the gate.
const CWaitPoint* GatePoint(const CMission17& m, CBaseObject** target, const CBaseObject& unit, bool open) {
    const CBaseObject* t = target ? *target : nullptr;
    if (!t)
        return nullptr;
    if (m.m_hSmallGate.Object() == t) {
        const bool inside = IsInsideScenery(m.m_pSmallGateRegion, unit);
        if (open)
            return inside ? m.m_pSmallGatePoint3 : m.m_pSmallGatePoint2;
        return inside ? m.m_pSmallGatePoint4 : m.m_pSmallGatePoint1;
    }
    if (m.m_hMainGateLeft.Object() == t || m.m_hMainGateRight.Object() == t)
        return IsInsideScenery(m.m_pMainGateRegion, unit) ? m.m_pMainGatePoint2 : m.m_pMainGatePoint1;
    return nullptr;
}

bool WorkGate(const CMission17& m, CBaseObject** target, CBaseObject** unitHandle, bool open) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CWaitPoint* point = unit ? GatePoint(m, target, *unit, open) : nullptr;
    if (!point || point->m_iTurnDirection == -1)
        return false;
    unit->ClearActions();
    if (CPerson* person = AsPerson(unit); person && person->GetHouse())
        person->LeaveHouse();
    QueueWalkToWaitPoint(*unit, *point);
    unit->AddAction(4, kActUseObject,
                    ActionArgs().Handle(target).Int(1).Int(point->m_iX).Int(point->m_iY).Int(point->m_iTurnDirection));
    return true;
}
} // namespace

bool CMission17::OpenGate(CBaseObject** target, CBaseObject** unit) { return WorkGate(*this, target, unit, true); }

bool CMission17::CloseGate(CBaseObject** target, CBaseObject** unit) { return WorkGate(*this, target, unit, false); }

bool CMission17::CanEnterHole(CBaseObject** target) const {
    const CHouse* house = AsHouse(target ? *target : nullptr);
    if (!house || m_hHoleHouse.Object() != house || !house->m_bInterior || !m_pHoleClick)
        return false;
    const SSkillPoint mouse = GetMousePoint();
    const float dx = static_cast<float>(mouse.x - m_pHoleClick->m_iX);
    const float dy = static_cast<float>(mouse.y - m_pHoleClick->m_iY);
    return dx * dx + dy * dy <= m_pHoleClick->m_fRadiusSquared;
}

bool CMission17::EnterHole(CBaseObject** unitHandle, CBaseObject** target) {
    (void)target;
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pHolePoint1)
        return false;
    unit->ClearActions();
    if (CPerson* person = AsPerson(unit)) {
        CBaseObject* house = person->GetHouse();
        if (!house || house != m_hHoleHouse.Object()) {
            if (house)
                person->LeaveHouse();
            person->EnterHouse(m_hHoleHouse.slot, 0, false);
        }
    }
    const CWaitPoint& hole = *m_pHolePoint1;
    QueueWalkToWaitPoint(*unit, hole);
    unit->AddAction(4, kActM17EnterHole, ActionArgs().Int(hole.m_iX).Int(hole.m_iY).Int(hole.m_iTurnDirection));
    return true;
}
