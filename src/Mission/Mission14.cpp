#include "Mission/Mission14.h"

CMission14::CMission14() { m_iMissionNumber = 14; }
