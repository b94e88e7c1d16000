#include "Mission/Mission09.h"

CMission09::CMission09() { m_iMissionNumber = 9; }

void CMission09::OnPollerPlaced(CBaseObject** bollard) { (void)bollard; }
