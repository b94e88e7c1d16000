#include "Mission/Mission18.h"

CMission18::CMission18() { m_iMissionNumber = 18; }

// The tunnel house and object are looked up by the mission's start; until then there is
// no tunnel to enter.
bool CMission18::EnterTunnel(CBaseObject** unit, CBaseObject** target) {
    (void)unit, (void)target;
    return false;
}
