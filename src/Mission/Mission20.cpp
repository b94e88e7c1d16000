#include "Mission/Mission20.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionHelpers.h"
#include "Platform/Text.h"
#include "World/BaseObject.h"
#include "World/WaitPoint.h"

CMission20::CMission20() { m_iMissionNumber = 20; }

// The transporter's route and crew are set up by the mission's start; until then it
// cannot start.
bool CMission20::StartTransporter(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission20::FixTransporter(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    const CBaseObject* transporter = m_hTransporter.Object();
    if (!unit || !transporter || !target || !*target)
        return false;
    // The side of the transporter, facing it.
    const int32_t side = (transporter->GetDirection() + 4) % 16;
    const int32_t facing = (side + 8) % 16;
    int32_t x = 0, y = 0;
    unit->GetPointBesideObject(target, side, &x, &y);
    unit->ClearActions();
    unit->QueueMoveTo(4, static_cast<float>(x), static_cast<float>(y), -1);
    unit->QueueTurnAt(4, static_cast<float>(x), static_cast<float>(y), facing, 1);
    unit->AddAction(4, kActM20FixTransporter, ActionArgs().Int(x).Int(y).Int(facing));
    return true;
}

bool CMission20::CanEnterParliament(CBaseObject** target, CBaseObject** unitHandle) const {
    const CBaseObject* t = target ? *target : nullptr;
    const CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    return t && unit && Platform::EqualsNoCase(t->GetName(), "parliament") && IsInsideScenery(m_hParlaCheck, *unit);
}

bool CMission20::EnterParliament(CBaseObject** target, CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pParlaPoint)
        return false;
    const CWaitPoint& point = *m_pParlaPoint;
    QueueWalkToWaitPoint(*unit, point);
    unit->AddAction(4, kActUseObject,
                    ActionArgs().Handle(target).Int(1).Int(point.m_iX).Int(point.m_iY).Int(point.m_iTurnDirection));
    return true;
}
