#include "Mission/Mission12.h"

CMission12::CMission12() { m_iMissionNumber = 12; }
