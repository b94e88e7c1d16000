#include "Mission/Mission17.h"

CMission17::CMission17() { m_iMissionNumber = 17; }
