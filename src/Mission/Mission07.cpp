#include "Mission/Mission07.h"

CMission07::CMission07() { m_iMissionNumber = 7; }

// The bridges are recorded by the mission's start; until then there are none.
int32_t CMission07::FindBridge(CBaseObject** target) const {
    (void)target;
    return -1;
}

bool CMission07::GoOnBridge(CBaseObject** target, CBaseObject** unit) {
    (void)target, (void)unit;
    return false;
}
