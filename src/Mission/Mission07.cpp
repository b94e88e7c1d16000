#include "Mission/Mission07.h"

#include "Units/Person/Person.h"
#include "Units/UnitKinds.h"

CMission07::CMission07() { m_iMissionNumber = 7; }

void CMission07::OnAction130() {
    const CPerson* man = AsPerson(m_hBlackmailer.Object());
    if (man && !man->IsInjured() && !man->GetLeader() && !man->GetLed())
        m_iBlackmailerState = 15;
}

// The bridges are recorded by the mission's start; until then there are none.
int32_t CMission07::FindBridge(CBaseObject** target) const {
    (void)target;
    return -1;
}

bool CMission07::GoOnBridge(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}

// Without a recorded bridge nobody stands on one: there is nothing to come down from or
// climb.
void CMission07::LeaveBridge(CBaseObject** unit, int32_t mode, int32_t x, int32_t y) {
    (void)unit, (void)mode, (void)x, (void)y;
}

void CMission07::RouteToTarget(CBaseObject** target, CBaseObject** unit) { (void)target, (void)unit; }
