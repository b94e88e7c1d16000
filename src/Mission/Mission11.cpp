#include "Mission/Mission11.h"

CMission11::CMission11() { m_iMissionNumber = 11; }
