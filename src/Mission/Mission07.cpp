#include "Mission/Mission07.h"

CMission07::CMission07() { m_iMissionNumber = 7; }
