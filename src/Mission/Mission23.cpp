#include "Mission/Mission23.h"

CMission23::CMission23() { m_iMissionNumber = 23; }
