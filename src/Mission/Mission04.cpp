#include "Mission/Mission04.h"

CMission04::CMission04() { m_iMissionNumber = 4; }
