#include "Mission/Mission20.h"

CMission20::CMission20() { m_iMissionNumber = 20; }
