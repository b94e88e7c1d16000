#include "Mission/Mission03.h"

CMission03::CMission03() { m_iMissionNumber = 3; }
