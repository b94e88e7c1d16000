#include "Mission/Mission22.h"

CMission22::CMission22() { m_iMissionNumber = 22; }
