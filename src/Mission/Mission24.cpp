#include "Mission/Mission24.h"

CMission24::CMission24() { m_iMissionNumber = 24; }
