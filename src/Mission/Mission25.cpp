#include "Mission/Mission25.h"

CMission25::CMission25() { m_iMissionNumber = 25; }
