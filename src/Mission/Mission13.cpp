#include "Mission/Mission13.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Mission/MissionHelpers.h"
#include "World/BaseObject.h"
#include "World/WaitPoint.h"

CMission13::CMission13() { m_iMissionNumber = 13; }

// The rooms are recorded by the mission's start; until then there are none.
bool CMission13::CanEnterRoom(CBaseObject** target, CBaseObject** unit) const {
    (void)target, (void)unit;
    return false;
}

bool CMission13::EnterRoom(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission13::CanGoInRoom(CBaseObject** target, CBaseObject** unit) const {
    (void)target, (void)unit;
    return false;
}

bool CMission13::GoInRoom(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

bool CMission13::EnterParliament(CBaseObject** unitHandle) {
    CBaseObject* unit = unitHandle ? *unitHandle : nullptr;
    if (!unit || !m_pDoorOutside)
        return false;
    const CWaitPoint& door = *m_pDoorOutside;
    unit->ClearActions();
    QueueWalkToWaitPoint(*unit, door);
    unit->AddAction(4, kActM13EnterParliament, ActionArgs().Int(door.m_iX).Int(door.m_iY).Int(door.m_iTurnDirection));
    return true;
}
