#include "Mission/Mission01.h"

CMission01::CMission01() { m_iMissionNumber = 1; }

bool CMission01::CanOpenLandrover() { return false; }

void CMission01::WarnWreckBlocked(CBaseObject** target, CBaseObject** loader) { (void)target, (void)loader; }
