#include "Mission/Mission19.h"

CMission19::CMission19() { m_iMissionNumber = 19; }
